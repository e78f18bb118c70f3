#include "connection_settings.h"

#include "modbus/modbus_master.h"
#include "modbus/tcp_transport.h"

#include <algorithm>

void ConnectionSettings::clamp() {
    port = std::clamp(port, 1, 8);
    baudIndex = std::clamp(baudIndex, 0, 11);
    protocolMode = std::clamp(protocolMode, 0, 1);
    dataBits = std::clamp(dataBits, 0, 1);
    parity = std::clamp(parity, 0, 2);
    stopBits = std::clamp(stopBits, 0, 1);
    timeout = std::clamp(timeout, 300, 10000);
    refreshPeriod = std::clamp(refreshPeriod, 20, 10000);
    slaveAddress = std::clamp(slaveAddress, 1, 247);
    line = std::clamp(line, 0, 1);
    tcpPort = std::clamp(tcpPort, 1, 65535);
    tcpFraming = std::clamp(tcpFraming, 0, 1);
}

void ConnectionSettings::applyTo(ModbusMaster* master) const {
    master->setConnection(port);
    master->setBaudRate(baudIndex);
    master->setDataBits(dataBits);
    master->setParity(parity);
    master->setStopBits(stopBits);
    master->setTimeout(timeout);
    if (line == Tcp) {
        master->setTcpConnection(tcpHost, tcpPort);
        master->setProtocolMode(tcpFraming == ModbusTcp ? SerialLine::Tcp : SerialLine::Rtu);
    } else {
        master->setSerialConnection();
        master->setProtocolMode(protocolMode);
    }
}

bool ConnectionSettings::isUsableHost(const QString& host) {
    QString parsedHost;
    int parsedPort = 0;
    return !host.trimmed().isEmpty() &&
           TcpTransport::parseTarget(TcpTransport::target(host, 502), &parsedHost, &parsedPort);
}
