#pragma once

#include "bench_support.h"
#include "link/connection_settings.h"
#include "link/drive_link.h"

// Connects a link to the simulated drive behind "Port 1" (one stop bit, 1 s time-out, the
// other settings at their defaults) and waits up to 5 s for the identification.
namespace BenchLink {

inline bool connect(DriveLink& link, int baudIndex, int protocolMode = 0,
                    int refreshPeriod = ConnectionSettings().refreshPeriod) {
    ConnectionSettings s;
    s.port = 1;
    s.baudIndex = baudIndex;
    s.protocolMode = protocolMode;
    s.stopBits = 0;
    s.timeout = 1000;
    s.refreshPeriod = refreshPeriod;
    link.setSettings(s);
    link.connectDrive();
    return BenchSupport::waitFor([&] { return link.isOnline(); }, 5000);
}

} // namespace BenchLink
