#pragma once

#include "link/connection_settings.h"

#include <QString>
#include <QStringList>

// The line a drive command talks over, as its arguments give it:
//   --port N|DEVICE  --baud RATE  --framing rtu|ascii  --parity none|odd|even
//   --data-bits 7|8  --stop-bits 1|2  --timeout MS  --address N
//   --tcp HOST:PORT (Modbus TCP)  --tcp-rtu HOST:PORT (RTU frames over TCP)
// Whatever is not given keeps the connection settings' default. A TCP line takes the time-out
// and the address; the serial options do not apply to it.
struct LineOptions {
    enum class Kind { Serial, Tcp };

    Kind kind = Kind::Serial;
    // "Port N" of the settings, or a device given by its path (then port stands for it).
    QString device;
    ConnectionSettings settings;

    // Takes the line options out of arguments and leaves the rest in *rest, in order. False
    // with *error naming the option when a value is missing or out of range. allowAddress is
    // false for commands that choose addresses themselves (scan).
    static bool parse(const QStringList& arguments, LineOptions* line, QStringList* rest,
                      QString* error, bool allowAddress = true);
    // The options' lines of the help texts.
    static QString helpText();

    // Points the settings' port at the device, when one was given, for this process only.
    void applyDevice() const;

    bool operator==(const LineOptions& o) const {
        return kind == o.kind && device == o.device && settings == o.settings;
    }
};
