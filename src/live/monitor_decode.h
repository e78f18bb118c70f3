#pragma once

#include "core/schema_types.h"

#include <QString>
#include <QStringList>
#include <QVector>

class RegisterMap;
class SchemaDocument;

// The monitor block and how its registers become the monitored values of a schema.
namespace MonitorDecode {

// The block a monitoring request reads: from "Zadanie" through "WorkTime" on an ASCII line,
// through "ROUT_Reg" on an RTU line. False when the map lacks either name.
bool block(const RegisterMap& map, bool ascii, int* start, int* count);

// Torque and current factors of the monitored values, by schema type and one-based power
// size; 1 where a type has no table or the size is out of range.
double torqueFactor(SchemaType schemaType, int powerSize);
double currentFactor(SchemaType schemaType, int powerSize);

// The "LIN", "TO" and "RO" texts: a state's label when its bit is 0, "#" when it is 1.
QString inputText(int lin1, int lin2);
QString transistorText(int tout);
QString relayText(int rout);

// "CurrentDate" of the clock registers: year from 2000, month and day from 0, hour, minute and
// second as the clock counts them (the register map's "час (от 0)"); empty when they form no
// valid date and time.
QString dateText(const int clock[6]);

// Stores the values of one received block into the document. `registers` holds the words
// received from the block's start; values that need a register past them keep their text.
// Rows missing from the document are passed over. Speeds, the reference and the angle are
// kept in stored units (rad/s, degrees) like every other value of the document; the monitor
// tree shows them in the window's units. Returns the names of the document's values this
// block could not bring up to date (not received, or no valid date): they keep their old
// text, which must then not pass for the drive's value now.
QStringList store(const RegisterMap& map, SchemaDocument& doc, SchemaType schemaType, int powerSize,
                  const QVector<int>& registers);

} // namespace MonitorDecode
