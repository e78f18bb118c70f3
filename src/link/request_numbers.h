#pragma once

// Request numbers: the handle under which each kind of request is defined in the master.
namespace Request {
enum : int {
    Monitoring = 1,
    Identification = 2,
    Write = 3,
    Read = 4,
    StatusLine = 5,
    ReceiveSet1 = 11,  // 11..14: receive of parameter set 1..4
    TransmitSet1 = 21, // 21..24: transmit of parameter set 1..4
    BitWrite = 30,
    Reset = 31,
    BlcOff = 32,
    Enable = 33,
    Direct = 34,
    ReceiveAll = 41,
    TransmitAll = 42,
    Oscilloscope = 51,
};

inline bool isReceiveSet(int r) {
    return r >= ReceiveSet1 && r < ReceiveSet1 + 4;
}
inline bool isTransmitSet(int r) {
    return r >= TransmitSet1 && r < TransmitSet1 + 4;
}
inline bool isCommandBit(int r) {
    return r >= Reset && r <= Direct;
}
inline bool isPolled(int r) {
    return r == Monitoring || r == Oscilloscope;
}
} // namespace Request

// Writes pass this period; reads pass the refresh period.
constexpr int WritePeriodMs = 50;
