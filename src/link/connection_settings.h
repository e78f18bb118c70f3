#pragma once

#include <QString>

class ModbusMaster;

// The link settings of one schema window: what its connection dialog shows and what Connect
// gives the window's master. The line is a serial port (the default) or a TCP connection to a
// gateway or a drive's Ethernet option. A plain value; the window's DriveLink holds it.
struct ConnectionSettings {
    enum Line { SerialPort = 0, Tcp = 1 };
    enum TcpFraming { ModbusTcp = 0, RtuOverTcp = 1 };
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
    int line = SerialPort;
    QString tcpHost;
    int tcpPort = 502; // 1..65535
    int tcpFraming = ModbusTcp;

    // Brings every field into its range without complaint.
    void clamp();
    int baudRate() const { return BaudRates[baudIndex]; }
    // Gives the master the line and its settings; only while its port is closed.
    void applyTo(ModbusMaster* master) const;
    // A host name or address the TCP line can connect to (nothing is looked up here).
    static bool isUsableHost(const QString& host);

    bool operator==(const ConnectionSettings& o) const {
        return port == o.port && baudIndex == o.baudIndex && protocolMode == o.protocolMode &&
               dataBits == o.dataBits && parity == o.parity && stopBits == o.stopBits &&
               timeout == o.timeout && refreshPeriod == o.refreshPeriod &&
               slaveAddress == o.slaveAddress && line == o.line && tcpHost == o.tcpHost &&
               tcpPort == o.tcpPort && tcpFraming == o.tcpFraming;
    }
    bool operator!=(const ConnectionSettings& o) const { return !(*this == o); }
};
