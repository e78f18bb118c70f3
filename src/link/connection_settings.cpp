#include "connection_settings.h"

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
}
