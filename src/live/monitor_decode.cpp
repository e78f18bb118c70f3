#include "monitor_decode.h"

#include "core/codecs.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "params/cell_text.h"

#include <QDateTime>
#include <array>
#include <functional>

namespace {

using SizeFactors = std::array<double, 9>;

struct TypeFactors {
    SchemaType schemaType;
    bool hasTorque; // without a table the torque is taken as the drive sends it
    SizeFactors torque;
    SizeFactors current;
    const char* walkEnd; // the walk of the block ends one step before this value
};

// clang-format off
const TypeFactors typeFactors[] = {
    {SchemaType::Sio, false, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 2, 4, 4, 8, 8, 16, 16}, "Power"},
    {SchemaType::Vic, true, {0.1, 0.1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 2, 4, 4, 8, 8, 16, 16}, "Fis"},
    {SchemaType::Vsc, true, {0.1, 0.1, 0.1, 1, 1, 1, 1, 1, 1}, {0.5, 1, 2, 2, 4, 4, 8, 8, 16},
     "CIN2"},
    {SchemaType::Vio, true, {0.1, 0.1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 2, 4, 4, 8, 8, 16, 16}, "Fis"},
};
// clang-format on

const TypeFactors* factorsOf(SchemaType schemaType) {
    for (const TypeFactors& t : typeFactors) {
        if (t.schemaType == schemaType)
            return &t;
    }
    return nullptr;
}

double sizeEntry(const SizeFactors& table, int powerSize) {
    return powerSize >= 1 && powerSize <= int(table.size()) ? table[std::size_t(powerSize - 1)]
                                                            : 1.0;
}

// Values in 16.16 fixed point: high word signed, low word a fraction.
bool isFixedPoint(const QString& name) {
    return name == QLatin1String("Zadanie") || name == QLatin1String("TechParam") ||
           name == QLatin1String("Nr");
}

bool isCurrent(const QString& name) {
    static const char* const currents[] = {"Id", "Iq", "Iu", "Iv", "Iw"};
    for (const char* c : currents) {
        if (name == QLatin1String(c))
            return true;
    }
    return false;
}

// A state text: per character its label and the register and bit it shows.
struct StateChar {
    char label;
    int reg; // index into the registers handed over
    int bit;
};
const StateChar inputChars[] = {{'1', 0, 7}, {'2', 1, 3}, {'3', 0, 6}, {'4', 1, 2},
                                {'5', 1, 7}, {'6', 1, 1}, {'7', 1, 6}, {'8', 1, 0},
                                {'9', 1, 5}, {'A', 0, 5}, {'B', 1, 4}, {'C', 0, 4}};
const StateChar transistorChars[] = {{'1', 0, 0}, {'2', 0, 1}, {'3', 0, 2}, {'4', 0, 3}};
const StateChar relayChars[] = {{'1', 0, 5}, {'2', 0, 6}};

template <std::size_t N> QString stateText(const StateChar (&chars)[N], const int* registers) {
    QString text;
    for (const StateChar& c : chars)
        text += (registers[c.reg] >> c.bit) & 1 ? QLatin1Char('#') : QLatin1Char(c.label);
    return text;
}

} // namespace

namespace MonitorDecode {

bool block(const RegisterMap& map, bool ascii, int* start, int* count) {
    const RegisterRow* first = map.findRow(QStringLiteral("Zadanie"));
    const RegisterRow* last =
        map.findRow(ascii ? QStringLiteral("WorkTime") : QStringLiteral("ROUT_Reg"));
    if (!first || !last || last->addr < first->addr)
        return false;
    *start = first->addr;
    *count = last->addr - first->addr + 1;
    return true;
}

double torqueFactor(SchemaType schemaType, int powerSize) {
    const TypeFactors* t = factorsOf(schemaType);
    return t && t->hasTorque ? sizeEntry(t->torque, powerSize) : 1.0;
}

double currentFactor(SchemaType schemaType, int powerSize) {
    const TypeFactors* t = factorsOf(schemaType);
    return t ? sizeEntry(t->current, powerSize) : 1.0;
}

QString inputText(int lin1, int lin2) {
    const int regs[] = {lin1, lin2};
    return stateText(inputChars, regs);
}

QString transistorText(int tout) {
    return stateText(transistorChars, &tout);
}

QString relayText(int rout) {
    return stateText(relayChars, &rout);
}

QString dateText(const int clock[6]) {
    const QDate date(clock[0] + 2000, clock[1] + 1, clock[2] + 1);
    const QTime time(clock[3], clock[4], clock[5]);
    if (!date.isValid() || !time.isValid())
        return QString();
    return CellText::dateText(date) + QLatin1Char(' ') + CellText::timeText(time);
}

// The words after the walk: working time, the drive's clock and the logic inputs and outputs.
static void storeClockAndInputs(const RegisterMap& map, SchemaDocument& doc,
                                const std::function<bool(int, int*)>& word, QStringList* stale) {
    const auto notStored = [&](const char* name) {
        const QString n = QLatin1String(name);
        if (doc.contains(n))
            *stale << n;
    };
    if (const RegisterRow* work = map.findRow(QStringLiteral("WorkTime"))) {
        int high = 0;
        int low = 0;
        if (!word(work->addr, &high) || !word(work->addr + 1, &low))
            notStored("WorkTime");
        else if (doc.contains(QStringLiteral("WorkTime")))
            doc.setNumber(QStringLiteral("WorkTime"),
                          double(quint16(high)) * 65536.0 + double(quint16(low)));
    }

    if (const RegisterRow* year = map.findRow(QStringLiteral("Year"))) {
        int clock[6] = {};
        bool all = true;
        for (int i = 0; i < 6; ++i)
            all = all && word(year->addr + i, &clock[i]);
        const QString text = all ? dateText(clock) : QString();
        if (text.isEmpty())
            notStored("CurrentDate");
        else
            doc.setValue(QStringLiteral("CurrentDate"), text);
    }

    if (const RegisterRow* lin = map.findRow(QStringLiteral("LIN_Reg1"))) {
        int l1 = 0, l2 = 0, t = 0, r = 0;
        if (word(lin->addr, &l1) && word(lin->addr + 1, &l2) && word(lin->addr + 3, &t) &&
            word(lin->addr + 4, &r)) {
            doc.setValue(QStringLiteral("LIN"), inputText(l1, l2));
            doc.setValue(QStringLiteral("TO"), transistorText(t));
            doc.setValue(QStringLiteral("RO"), relayText(r));
        } else {
            for (const char* name : {"LIN", "TO", "RO"})
                notStored(name);
        }
    }
}

QStringList store(const RegisterMap& map, SchemaDocument& doc, SchemaType schemaType, int powerSize,
                  const QVector<int>& registers) {
    QStringList stale;
    const int first = map.find(QStringLiteral("Zadanie"));
    if (first < 0)
        return stale;
    const int start = map.row(first).addr;
    // The word at an address of the block, if it was received.
    auto word = [&](int addr, int* out) {
        const int index = addr - start;
        if (index < 0 || index >= registers.size())
            return false;
        *out = registers.at(index);
        return true;
    };

    const TypeFactors* type = factorsOf(schemaType);
    const RegisterRow* end =
        map.findRow(QLatin1String(type ? type->walkEnd : typeFactors[1].walkEnd));
    const int steps = end ? end->addr - start - 1 : 0;
    const double torque = torqueFactor(schemaType, powerSize);
    const double current = currentFactor(schemaType, powerSize);

    int pos = first;
    for (int step = 0; step < steps && pos >= 0 && pos < map.size(); ++step) {
        const RegisterRow& row = map.row(pos);
        const bool pair = row.isPairHigh() && pos + 1 < map.size();
        const int next = pos + (pair ? 2 : 1);
        const QString& name = row.name2;
        int high = 0;
        int low = 0;
        const bool received = word(row.addr, &high) && (!pair || word(row.addr + 1, &low));
        pos = next;
        if (row.isSection() || !doc.contains(name))
            continue;
        if (!received) {
            stale << name;
            continue;
        }
        double value = 0;
        if (isFixedPoint(name)) {
            value = qint16(high) + quint16(low) / 65536.0;
        } else {
            value = Codec::decodeMonitor(high, row);
            if (name == QLatin1String("Torque"))
                value *= torque;
            else if (isCurrent(name))
                value *= current;
        }
        doc.setNumber(name, value);
    }

    storeClockAndInputs(map, doc, word, &stale);
    return stale;
}

} // namespace MonitorDecode
