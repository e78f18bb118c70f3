#pragma once

#include <QtGlobal>

// The serial-line settings of a Modbus link as the connection settings hold them: indexes, not
// raw values, so a stored record maps onto the line without translation.
struct SerialLine {
    // Tcp: the Modbus TCP header in place of address and check sum, over a TCP connection
    // (RTU frames go over TCP as they are, as Rtu).
    enum Protocol { Rtu = 0, Ascii = 1, Tcp = 2 };

    int baudIndex = 7; // 19200
    int protocol = Ascii;
    int dataBitsIndex = 1; // eight
    int parity = 0;        // 0 none, 1 odd, 2 even
    int stopBitsIndex = 1; // two

    static constexpr int BaudRateCount = 12;
    // The rate behind an index; 0 outside 0..11.
    static qint32 baudRate(int index);
    // The index of a rate; -1 when the rate is not one of the twelve.
    static int indexOfBaudRate(qint32 rate);

    qint32 baud() const { return baudRate(baudIndex); }
    int dataBits() const { return dataBitsIndex == 0 ? 7 : 8; }
    int stopBits() const { return stopBitsIndex == 0 ? 1 : 2; }
    bool isValid() const;

    // Bits on the wire per character: start, data, parity, stop.
    int bitsPerChar() const { return 1 + dataBits() + (parity != 0 ? 1 : 0) + stopBits(); }
    // Time of n characters on the wire, in microseconds.
    qint64 charsMicros(int n) const;
    // The RTU inter-character (1.5 characters) and inter-frame (3.5 characters) silences; above
    // 19200 baud the fixed 750 us and 1750 us, since the character time no longer matters there.
    qint64 t15Micros() const;
    qint64 t35Micros() const;
    // After a transaction that failed (no answer, or one that was not its answer), the silence
    // that shows no late answer is still on its way: eight characters and the pause a USB
    // adapter leaves inside a burst, over a network (RTU through a gateway) its latency as well.
    // Paid only after a failure, never on a clean line.
    qint64 lateGuardMicros(bool overNetwork) const;
};
