#include "status_look.h"

namespace {

struct LampName {
    StatusLamp lamp;
    const char* name;
};
const LampName lampNames[] = {
    {StatusLamp::GreenOff, "GreenOff"},   {StatusLamp::GreenOn, "GreenOn"},
    {StatusLamp::RedOff, "RedOff"},       {StatusLamp::RedOn, "RedOn"},
    {StatusLamp::YellowOff, "YellowOff"}, {StatusLamp::YellowOn, "YellowOn"},
};

const char* const inactive = "[Не активен]";

struct InitialRow {
    const char* label;
    StatusLamp lamp;
    const char* text;
    const char* childText; // null: no child row
};
const InitialRow initialRows[StatusRowCount] = {
    {"П1", StatusLamp::RedOff, inactive, nullptr},
    {"П2", StatusLamp::RedOff, inactive, nullptr},
    {"П3", StatusLamp::RedOff, inactive, nullptr},
    {"П4", StatusLamp::RedOff, inactive, nullptr},
    {"П5", StatusLamp::YellowOff, inactive, nullptr},
    {"П6", StatusLamp::YellowOff, inactive, nullptr},
    {"П8", StatusLamp::GreenOff, "[Снятие блокировки]", "[Разрешение задания]"},
    {"П9", StatusLamp::GreenOff, "[Готовность 1]", "[Готовность 2]"},
    {"П10", StatusLamp::GreenOff, "[Индикатор 1]", "[Индикатор 2]"},
    {"П12", StatusLamp::GreenOff, "f [Флаг разрешения сетевого управления]", nullptr},
    {"П13", StatusLamp::GreenOff, inactive, nullptr},
    {"П14", StatusLamp::GreenOff, "m [Режим работы с постоянным моментом]", nullptr},
};

// Rows and the register that carries each one's position.
enum Row { P1, P2, P3, P4, P5, P6, P8, P9, P10, P12, P13, P14 };

// Rows whose digit picks a text from a list; the lamp is "on" for every entry but the first.
enum class Colour { Red, Yellow, Green };
struct ListRow {
    Row row;
    Colour colour;
    int mask;         // the bits of the digit that select the entry
    bool hexadecimal; // otherwise a digit above 9 has no entry
    const char* const* texts;
    int count;
    unsigned trips; // bit n: entry n is a trip (the drive stopped on a protection)
    // A digit without an entry is taken for a trip: a protection this program cannot name is
    // still one. Not for П5, whose bit 1 only colours П6.
    bool unknownTrips;
};

const char* const p1Texts[] = {inactive, "Х [Программная максимально-токовая защита]",
                               "О [Аппаратная максимально-токовая защита]"};
const char* const p2Texts[] = {inactive,
                               "  [Работа узла предзаряда емкости фильтра]",
                               "  [Работа узла сброса энергии]",
                               "L [Защита от понижения напряжения]",
                               "H [Защита от повышения напряжения]",
                               "R [Защита от аварии узла сброса энергии]",
                               "L [Звено постоянного напряжения ОТКЛЮЧЕНО]",
                               "B [Блокировка защит при включении отладочного режима]"};
const char* const p3Texts[] = {inactive, "E [Защита от превышения максимально допустимой скорости]",
                               "D [Защита от несоответствия скорости заданной]"};
const char* const p4Texts[] = {inactive,
                               "P [Защита от отклонения напряжения питания цепей управления]",
                               "C [Защита от сбоя в микропроцессорном ядре]",
                               "M [Защита от ошибки энергонезависимой памяти]",
                               "A [Защита от ошибки АЦП]",
                               "S [Защита от ошибки тестирования датчиков тока]",
                               "U [Защита от ошибки тестирования датчиков напряжения]",
                               "F [Защита от ошибки сетевого управления]",
                               "N [Защита от потери сигнала токовой петли (I<4mA)]"};
const char* const p5Texts[] = {inactive, "T [Температурная защита преобразователя]"};
const char* const p6Texts[] = {inactive, "Q [Температурная защита двигателя]",
                               "I [Время-токовая защита двигателя]"};
const char* const p13Texts[] = {inactive,
                                "a [Режим автоматического определения параметров]",
                                "s [Режим аварийного останова]",
                                "x [Режим внешнего токоограничения]",
                                "b [Режим ограничения темпа торможения]",
                                "e [Режим энергосбережения]",
                                "d [Режим динамического торможения]"};

template <std::size_t N> constexpr int countOf(const char* const (&)[N]) {
    return int(N);
}

// П2's first two entries are the pre-charge and braking units at work, its last two the link
// switched off and the debug mode's blocking: states, not trips.
const ListRow listRows[] = {
    {P1, Colour::Red, 0xF, false, p1Texts, countOf(p1Texts), 0b110, true},
    {P2, Colour::Red, 0xF, false, p2Texts, countOf(p2Texts), 0b111000, true},
    {P3, Colour::Red, 0xF, false, p3Texts, countOf(p3Texts), 0b110, true},
    {P4, Colour::Red, 0xF, false, p4Texts, countOf(p4Texts), 0b111111110, true},
    {P5, Colour::Yellow, 0x3, true, p5Texts, countOf(p5Texts), 0b10, false},
    // Off yellow; on red, or yellow beside a converter temperature warning (below).
    {P6, Colour::Yellow, 0xF, false, p6Texts, countOf(p6Texts), 0b110, true},
    {P13, Colour::Green, 0xF, false, p13Texts, countOf(p13Texts), 0, false},
};

// Rows with a lamp of their own and one on the child row, by digit 0..3 (row, child);
// `keep` leaves both as they were.
struct LampPair {
    bool row;
    bool child;
    bool keep;
};
struct TwoLampRow {
    Row row;
    LampPair byDigit[4];
};
const TwoLampRow twoLampRows[] = {
    {P8, {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, false}}},
    {P9, {{false, false, false}, {true, false, false}, {true, true, false}, {false, false, true}}},
    {P10, {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, false}}},
};

StatusLamp lampOf(Colour colour, bool on) {
    switch (colour) {
    case Colour::Red:
        return on ? StatusLamp::RedOn : StatusLamp::RedOff;
    case Colour::Yellow:
        return on ? StatusLamp::YellowOn : StatusLamp::YellowOff;
    case Colour::Green:
        break;
    }
    return on ? StatusLamp::GreenOn : StatusLamp::GreenOff;
}

StatusLamp green(bool on) {
    return on ? StatusLamp::GreenOn : StatusLamp::GreenOff;
}

QString hexDigit(int digit) {
    return QString::number(digit & 0xF, 16).toUpper();
}

// Schema types whose drives report a speed trip (П3) or the constant-power mode (П14).
bool hasSpeedTrips(SchemaType schemaType) {
    return schemaType == SchemaType::Vic || schemaType == SchemaType::Vsc ||
           schemaType == SchemaType::Vio;
}
bool hasPowerMode(SchemaType schemaType) {
    return schemaType == SchemaType::Sio || schemaType == SchemaType::Vic ||
           schemaType == SchemaType::Vio;
}

// What a list row's digit stands for. The lamp and the trip strip both follow it: the lamp is on
// for every entry but the first, known or not, and only an entry whose lamp is on is a trip.
struct ListEntry {
    int index = 0;
    bool known = true; // the list has a text for it
    bool on = false;
    bool trip = false;
};

ListEntry listEntry(const ListRow& l, int digit) {
    ListEntry e;
    e.index = digit & l.mask;
    if (l.row == P3 && e.index == 4)
        e.index = 0;
    e.known = (l.hexadecimal || e.index <= 9) && e.index < l.count;
    e.on = e.index != 0;
    e.trip = e.on && (e.known ? (l.trips & (1u << e.index)) != 0 : l.unknownTrips);
    return e;
}

// The text and lamp a list row shows for its digit; true when that is a trip.
bool showListEntry(const ListRow& l, int digit, int p5Digit, StatusRowLook* row) {
    const ListEntry e = listEntry(l, digit);
    row->text = e.known ? QString::fromUtf8(l.texts[e.index])
                        : QStringLiteral("[Код %1]").arg(hexDigit(digit));
    if (l.row == P6 && e.on)
        row->lamp = (p5Digit & 0x2) ? StatusLamp::YellowOn : StatusLamp::RedOn;
    else
        row->lamp = lampOf(l.colour, e.on);
    return e.trip;
}

} // namespace

const char* statusLampName(StatusLamp lamp) {
    for (const LampName& l : lampNames) {
        if (l.lamp == lamp)
            return l.name;
    }
    return "";
}

namespace StatusDecode {

StatusLook initialLook() {
    StatusLook look;
    for (int i = 0; i < StatusRowCount; ++i) {
        const InitialRow& r = initialRows[i];
        StatusRowLook& row = look.rows[std::size_t(i)];
        row.label = QString::fromUtf8(r.label);
        row.lamp = r.lamp;
        row.text = QString::fromUtf8(r.text);
        row.hasChild = r.childText != nullptr;
        if (row.hasChild) {
            row.childLamp = StatusLamp::GreenOff;
            row.childText = QString::fromUtf8(r.childText);
        }
    }
    return look;
}

QString statusText(const std::array<int, StatusRegisterCount>& registers) {
    QString text;
    for (int i = 0; i < StatusRegisterCount; ++i) {
        text += hexDigit(registers[std::size_t(i)]);
        if (i == 5 || i == 8)
            text += QLatin1Char(' ');
    }
    return text;
}

StatusLook decode(const std::array<int, StatusRegisterCount>& registers, SchemaType schemaType,
                  const StatusLook& previous) {
    StatusLook look = previous;
    look.driveUnblocked.reset();
    look.referenceEnabled.reset();
    look.statusText = statusText(registers);
    look.trips.clear();
    auto digit = [&](Row row) { return registers[std::size_t(row)] & 0xF; };

    for (const ListRow& l : listRows) {
        if (l.row == P3 && !hasSpeedTrips(schemaType))
            continue;
        StatusRowLook& row = look.rows[std::size_t(l.row)];
        if (showListEntry(l, digit(l.row), digit(P5), &row))
            look.trips << row.label + QStringLiteral(": ") + row.text;
    }

    for (const TwoLampRow& t : twoLampRows) {
        const int d = digit(t.row);
        if (d > 3 || t.byDigit[d].keep)
            continue;
        StatusRowLook& row = look.rows[std::size_t(t.row)];
        row.lamp = green(t.byDigit[d].row);
        row.childLamp = green(t.byDigit[d].child);
        if (t.row == P8) {
            look.driveUnblocked = (d & 1) != 0;
            look.referenceEnabled = (d & 2) != 0;
        }
    }

    look.rows[P12].lamp = green(digit(P12) & 0x1);

    if (hasPowerMode(schemaType)) {
        StatusRowLook& row = look.rows[P14];
        const bool constantPower = digit(P14) & 0x8;
        row.lamp = green(constantPower);
        row.text = constantPower ? QStringLiteral("p [Режим работы с постоянной мощностью]")
                                 : QStringLiteral("m [Режим работы с постоянным моментом]");
    }
    return look;
}

} // namespace StatusDecode
