#pragma once

// The serial-link settings of one schema window: what its connection dialog shows and what
// Connect gives the window's master. A plain value; the window's DriveLink holds it.
struct ConnectionSettings {
    static constexpr int BaudRates[12] = {300,   600,   1200,  2400,  4800,  9600,
                                          14400, 19200, 38400, 56000, 57600, 115200};

    int port = 1;             // 1..8
    int baudIndex = 7;        // index into BaudRates; 19200
    int protocolMode = 1;     // 0 RTU, 1 ASCII
    int dataBits = 1;         // 0 seven, 1 eight
    int parity = 0;           // 0 none, 1 odd, 2 even
    int stopBits = 1;         // 0 one, 1 two
    int timeout = 1000;       // ms, 300..10000
    int refreshPeriod = 1000; // ms, 20..10000
    int slaveAddress = 1;     // 1..247

    // Brings every field into its range without complaint.
    void clamp();
    int baudRate() const { return BaudRates[baudIndex]; }

    bool operator==(const ConnectionSettings& o) const {
        return port == o.port && baudIndex == o.baudIndex && protocolMode == o.protocolMode &&
               dataBits == o.dataBits && parity == o.parity && stopBits == o.stopBits &&
               timeout == o.timeout && refreshPeriod == o.refreshPeriod &&
               slaveAddress == o.slaveAddress;
    }
    bool operator!=(const ConnectionSettings& o) const { return !(*this == o); }
};
