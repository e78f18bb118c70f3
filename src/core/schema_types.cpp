#include "schema_types.h"

namespace SchemaTypes {

namespace {

struct TypeInfo {
    const char* shortName;
    const char* description;
    const char* dialogText;
    const char* templateFile;
    const char* chartFile;
    int sizeList; // index into sizeLists
};

const TypeInfo types[] = {
    {"SIO",
     "1 - Асинхронный электропривод общепромышленного назначения без датчика обратной связи по "
     "скорости",
     "SIO - [1] Асинхронный электропривод общепромышленного назначения без датчика обратной связи "
     "по скорости",
     "def_SIO.stp", "Chart_SIO.flc", 0},
    {"VIC", "2 - Векторный асинхронный электропривод с датчиком обратной связи по скорости",
     "VIC - [2] Векторный асинхронный электропривод с датчиком обратной связи по скорости",
     "def_VIC.stp", "Chart_VIC.flc", 0},
    {"VSC", "3 - Векторный синхронный электропривод с датчиком обратной связи по скорости",
     "VSC - [3] Векторный синхронный электропривод с датчиком обратной связи по скорости",
     "def_VSC.stp", "Chart_VSC.flc", 1},
    {"VIO", "4 - Векторный асинхронный электропривод без датчика обратной связи по скорости",
     "VIO - [4] Векторный асинхронный электропривод без датчика обратной связи по скорости",
     "def_VIO.stp", "Chart_VIO.flc", 0},
    {"VSO", "5 - Векторный синхронный электропривод без датчика обратной связи по скорости", "",
     "def_VIC.stp", "Chart_Empty.flc", 2},
    {"VR", "6 - Рекуперативный блок серии ЛМК-Р", "", "def_VIC.stp", "Chart_VR.flc", 3},
};

// Rated currents in amperes; the texts and the size codes are made from them.
const QList<int> sizeLists[] = {
    {10, 16, 25, 32, 50, 63, 100, 125, 160},
    {5, 10, 16, 25, 32, 50, 63, 100},
    {5, 10, 16, 25, 32, 50},
    {22, 32, 63, 100},
};

const TypeInfo* info(SchemaType type) {
    return type == SchemaType::Unknown ? nullptr : &types[code(type) - 1];
}

} // namespace

QString shortName(SchemaType type) {
    const TypeInfo* t = info(type);
    return t ? QString::fromUtf8(t->shortName) : QString();
}

QString description(SchemaType type) {
    const TypeInfo* t = info(type);
    return t ? QString::fromUtf8(t->description) : QString();
}

QString dialogEntry(SchemaType type) {
    const TypeInfo* t = info(type);
    return t ? QString::fromUtf8(t->dialogText) : QString();
}

QStringList powerSizes(SchemaType type) {
    QStringList out;
    if (const TypeInfo* t = info(type)) {
        for (int amps : sizeLists[t->sizeList])
            out << QString::number(amps) + QStringLiteral(" А");
    }
    return out;
}

QString powerSizeText(SchemaType type, int powerSize) {
    const QStringList sizes = powerSizes(type);
    return powerSize >= 1 && powerSize <= sizes.size() ? sizes.at(powerSize - 1) : QString();
}

QString sizeCode(SchemaType type, int powerSize) {
    // The drive reports sizes only for the four creatable types.
    if (!isCreatable(type))
        return QString();
    const QList<int>& list = sizeLists[info(type)->sizeList];
    if (powerSize < 1 || powerSize > list.size())
        return QString();
    return QStringLiteral("%1").arg(list.at(powerSize - 1), 3, 10, QLatin1Char('0'));
}

QString typeLabel(SchemaType type, int powerSize) {
    return shortName(type) + QLatin1Char('-') + powerSizeText(type, powerSize);
}

QString templateFile(SchemaType type) {
    if (isCreatable(type))
        return QString::fromUtf8(info(type)->templateFile);
    return QStringLiteral("def_VIC.stp");
}

QString chartFile(SchemaType type) {
    const TypeInfo* t = info(type);
    return t ? QString::fromUtf8(t->chartFile) : QStringLiteral("Chart_Empty.flc");
}

} // namespace SchemaTypes
