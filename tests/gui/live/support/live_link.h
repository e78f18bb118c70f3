#pragma once

#include "workspace_link.h"
#include "write_log.h"

#include <memory>

// A schema's link to torvane-drivesim, online, with a log of what the master wrote.
struct LiveLink {
    WorkspaceLink link;
    std::unique_ptr<WriteLog> log;

    // VIC of size 4 by default; false with *error when the simulator or the link fails.
    // simExtra: more options for the simulator (--emulate-baud, say).
    bool start(QString* error, SchemaType type = SchemaType::Vic, int size = 4,
               const QStringList& simExtra = {});
    RequestEngine* engine() const { return link.link->engine(); }
    // The value the simulator holds for a 16.16 pair (integer part `name`, fraction `name_fr`).
    double simPair(const QString& name);
    // Decodes a pair as the master wrote it.
    double decodePair(const QString& name, const QVector<quint16>& words) const;
    int address(const QString& name) const;
    // Waits until no request of the engine is pending.
    bool settle(int timeoutMs = 3000);
};
