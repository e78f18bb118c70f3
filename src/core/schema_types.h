#pragma once

#include <QString>
#include <QStringList>

// The kind of drive a schema describes: the SchemaType element of a schema file. It selects the
// template, the diagram, the power-size list and several rules.
enum class SchemaType {
    Unknown = 0, // any code but 1..6: no trees, the empty diagram
    Sio = 1,
    Vic = 2,
    Vsc = 3,
    Vio = 4,
    Vso = 5, // VSO and VR occur only in files
    Vr = 6,
};

// The schema type table, the power-size lists and the size codes the drive reports.
namespace SchemaTypes {

constexpr int First = 1;
constexpr int Last = 6;
constexpr int LastCreatable = 4;

// The type of a SchemaType code; Unknown for anything but 1..6.
constexpr SchemaType fromCode(int code) {
    return code >= First && code <= Last ? static_cast<SchemaType>(code) : SchemaType::Unknown;
}
constexpr int code(SchemaType type) {
    return static_cast<int>(type);
}
// SIO, VIC, VSC and VIO can be created from a template; the others are only opened.
constexpr bool isCreatable(SchemaType type) {
    return type >= SchemaType::Sio && type <= SchemaType::Vio;
}
// The creatable types in the order of their codes, as the new-schema dialog lists them.
constexpr SchemaType creatable[] = {SchemaType::Sio, SchemaType::Vic, SchemaType::Vsc,
                                    SchemaType::Vio};
// The types that have a parameter tree and a diagram of their own.
constexpr bool isKnown(SchemaType type) {
    return isCreatable(type) || type == SchemaType::Vr;
}

QString shortName(SchemaType type);   // "SIO".."VR"; empty for Unknown
QString description(SchemaType type); // "1 - Асинхронный ..." ; empty for Unknown
QString dialogEntry(SchemaType type); // "SIO - [1] Асинхронный ..." (creatable types only)
QStringList powerSizes(SchemaType type); // "10 А", ... (Cyrillic А); empty for Unknown
QString powerSizeText(SchemaType type, int powerSize); // one-based; empty when out of range
// "010", "032", ... as the drive reports in its identification; empty when there is none.
QString sizeCode(SchemaType type, int powerSize);
// "VIC-32 А"
QString typeLabel(SchemaType type, int powerSize);
// Template file name for a creatable type; def_VIC.stp otherwise.
QString templateFile(SchemaType type);
// Chart file name of the diagram for the type.
QString chartFile(SchemaType type);

} // namespace SchemaTypes
