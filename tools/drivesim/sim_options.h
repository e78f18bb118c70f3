#pragma once

#include "answer_faults.h"
#include "core/schema_types.h"
#include "modbus/serial_line.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The simulator's command line.
struct SimOptions {
    // One drive on the line.
    struct Drive {
        int address = 1;
        SchemaType schemaType = SchemaType::Vic;
        int powerSize = 4;
    };

    // The drive of --address/--type/--size.
    SchemaType schemaType = SchemaType::Vic;
    int powerSize = 4;
    int protocol = SerialLine::Rtu;
    int address = 1;
    QString ptyPath;
    QString device;
    // Served over TCP instead: SerialLine::Tcp (Modbus TCP) or Rtu (RTU over TCP); -1: not.
    int tcpFraming = -1;
    int tcpPort = 0;
    SerialLine line;
    bool emulateBaud = false;
    QString mapPath;      // empty: the program folder's register map
    QString templatePath; // empty: the type's template in the program folder; "none": zeros
    QString firmware;     // empty: from the template's SoftRelease, else "060315"
    int tickMs = 20;
    // Faults from the start.
    QString spoil; // silent, corrupt, truncate, wrongslave, garbage
    int delayMs = 0;
    QMap<int, int> exceptions;
    int burstBytes = 0;
    int burstMs = 0;
    AnswerFaults answerFaults;
    bool help = false;
    // Every drive behind the endpoint, the first one the default target of the console; from
    // --drives, else the one drive above.
    QVector<Drive> drives;

    // False with *error set for a bad command line.
    bool parse(const QStringList& arguments, QString* error);
    static QString usage();
};
