#pragma once

#include "bench_support.h"
#include "link/connection_settings.h"
#include "link/drive_link.h"

namespace BenchLink {

// The line the benchmarks' simulated drive serves: "Port 1", one stop bit, 1 s time-out, the
// other settings at their defaults (eight data bits, no parity). applyTo() gives it a master.
inline ConnectionSettings port1(int baudIndex, int protocolMode = 0) {
    ConnectionSettings s;
    s.port = 1;
    s.baudIndex = baudIndex;
    s.protocolMode = protocolMode;
    s.stopBits = 0;
    s.timeout = 1000;
    return s;
}

// Starts the simulated drive on a pseudo-terminal at `port` and makes "Port 1" stand for it.
inline bool startDriveOnPort1(QProcess* sim, const QString& port, const QStringList& options) {
    if (!BenchSupport::startDrive(sim, port, options))
        return false;
    qputenv("TORVANE_PORT1", port.toLocal8Bit());
    return true;
}

// Connects a link to the simulated drive on that line and waits up to 5 s for the
// identification.
inline bool connect(DriveLink& link, int baudIndex, int protocolMode = 0,
                    int refreshPeriod = ConnectionSettings().refreshPeriod) {
    ConnectionSettings s = port1(baudIndex, protocolMode);
    s.refreshPeriod = refreshPeriod;
    link.setSettings(s);
    link.connectDrive();
    return BenchSupport::waitFor([&] { return link.isOnline(); }, 5000);
}

} // namespace BenchLink
