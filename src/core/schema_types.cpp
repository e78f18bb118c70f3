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

const TypeInfo* info(int code) {
    return code >= First && code <= Last ? &types[code - 1] : nullptr;
}

} // namespace

QString shortName(int code) {
    const TypeInfo* t = info(code);
    return t ? QString::fromUtf8(t->shortName) : QString();
}

QString description(int code) {
    const TypeInfo* t = info(code);
    return t ? QString::fromUtf8(t->description) : QString();
}

QString dialogEntry(int code) {
    const TypeInfo* t = info(code);
    return t ? QString::fromUtf8(t->dialogText) : QString();
}

QStringList powerSizes(int code) {
    QStringList out;
    if (const TypeInfo* t = info(code)) {
        for (int amps : sizeLists[t->sizeList])
            out << QString::number(amps) + QStringLiteral(" А");
    }
    return out;
}

QString powerSizeText(int code, int powerSize) {
    const QStringList sizes = powerSizes(code);
    return powerSize >= 1 && powerSize <= sizes.size() ? sizes.at(powerSize - 1) : QString();
}

QString sizeCode(int code, int powerSize) {
    // The drive reports sizes only for the four creatable types.
    if (code < First || code > LastCreatable)
        return QString();
    const QList<int>& list = sizeLists[types[code - 1].sizeList];
    if (powerSize < 1 || powerSize > list.size())
        return QString();
    return QStringLiteral("%1").arg(list.at(powerSize - 1), 3, 10, QLatin1Char('0'));
}

QString typeLabel(int code, int powerSize) {
    return shortName(code) + QLatin1Char('-') + powerSizeText(code, powerSize);
}

QString templateFile(int code) {
    if (code >= First && code <= LastCreatable)
        return QString::fromUtf8(types[code - 1].templateFile);
    return QStringLiteral("def_VIC.stp");
}

QString chartFile(int code) {
    const TypeInfo* t = info(code);
    return t ? QString::fromUtf8(t->chartFile) : QStringLiteral("Chart_Empty.flc");
}

} // namespace SchemaTypes
