#pragma once

#include <QString>
#include <QStringList>

// The schema type table, the power-size lists and the size codes the drive reports.
namespace SchemaTypes {

constexpr int First = 1;
constexpr int Last = 6;
constexpr int LastCreatable = 4; // codes 5 and 6 occur only in files

QString shortName(int code);      // "SIO".."VR"; empty outside 1..6
QString description(int code);    // "1 - Асинхронный ..." ; empty outside 1..6
QString dialogEntry(int code);    // "SIO - [1] Асинхронный ..." (creatable codes only)
QStringList powerSizes(int code); // "10 А", ... (Cyrillic А); empty outside 1..6
QString powerSizeText(int code, int powerSize); // one-based; empty when out of range
// "010", "032", ... as the drive reports in its identification; empty when there is none.
QString sizeCode(int code, int powerSize);
// "VIC-32 А"
QString typeLabel(int code, int powerSize);
// Template file name for a creatable type; def_VIC.stp otherwise.
QString templateFile(int code);
// Chart file name of the diagram for the type.
QString chartFile(int code);

} // namespace SchemaTypes
