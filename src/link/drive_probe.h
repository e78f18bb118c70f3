#pragma once

#include "core/register_map.h"
#include "core/schema_types.h"
#include "link/line_options.h"

#include <QString>
#include <memory>

class ModbusMaster;

// Who answers at an address of a line: the drive's identification registers read with a
// master of the probe's own, before any schema is chosen (backup takes the type and size from
// it, scan lists it).
class DriveProbe {
public:
    struct Identity {
        bool answered = false;
        QString text; // "VIC-032-060315"
        SchemaType type = SchemaType::Unknown;
        int powerSize = 0; // one-based; 0 when the size code is unknown
        QString firmware;
        // Why nothing was identified when the line or the drive said so (a TCP connection
        // refused or closed, an exception answer); empty for plain silence.
        QString failure;
        bool interrupted = false; // Ctrl+C or SIGTERM ended the asking
    };

    explicit DriveProbe(const LineOptions& line);
    ~DriveProbe();
    DriveProbe(const DriveProbe&) = delete;
    DriveProbe& operator=(const DriveProbe&) = delete;

    // Opens the line; false with *error when the register map or the port fails.
    bool open(QString* error);
    // Asks the address, up to `tries` times, each within the line's time-out. An exception
    // answer the drive would give every repeat (function or address unknown) and a lost TCP
    // connection end the asking at once.
    Identity identify(int address, int tries);
    // The program's register map, as open() read it.
    const RegisterMap& registerMap() const { return m_map; }

    // The type, size and firmware an identification text names.
    static Identity parse(const QString& text);
    // Where the identification starts ("SoftRelease1" of the delivered register map, or of
    // `map` after reading it there); -1 with *error when the map cannot say.
    static int identificationRegister(QString* error);
    static int identificationRegister(RegisterMap* map, QString* error);
    // Why no template fits the identification; empty when one does.
    static QString unknownReason(const Identity& identity);

private:
    // One identification request: 0 when it was answered, else the error of its result;
    // *sent false when the master took no request.
    int askOnce(bool* sent);
    // The identification the last answer holds.
    Identity identityRead() const;
    // Why the TCP connection failed, in the window's words; empty on a serial line.
    QString connectFailureText(const QString& reason) const;

    LineOptions m_line;
    std::unique_ptr<ModbusMaster> m_master;
    RegisterMap m_map;
    int m_address = -1; // of SoftRelease1
};
