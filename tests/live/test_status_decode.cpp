#include "live/status_look.h"

#include <gtest/gtest.h>

namespace {

using Registers = std::array<int, StatusRegisterCount>;

// Registers for a status text like "000000 000 000" (blanks at positions 7 and 11).
Registers registersOf(const char* text) {
    Registers r{};
    int k = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == ' ')
            continue;
        r[std::size_t(k++)] = QString(QLatin1Char(*c)).toInt(nullptr, 16);
    }
    EXPECT_EQ(k, StatusRegisterCount) << text;
    return r;
}

constexpr SchemaType SIO = SchemaType::Sio;
constexpr SchemaType VIC = SchemaType::Vic;
constexpr SchemaType VSC = SchemaType::Vsc;
constexpr SchemaType VIO = SchemaType::Vio;

// Row indices of the panel.
enum Row { P1, P2, P3, P4, P5, P6, P8, P9, P10, P12, P13, P14 };

struct RowCase {
    const char* status;
    SchemaType type;
    Row row;
    const char* lamp;
    const char* text;
    const char* childLamp; // null: not checked
};

// Every row, every rule: the text and lamp a status text gives a row, from the initial panel. A
// digit without an entry of its own is still not 0: its lamp is on.
const RowCase rowCases[] = {
    {"100000 000 000", VIC, P1, "RedOn", "Х [Программная максимально-токовая защита]", nullptr},
    {"200000 000 000", VIC, P1, "RedOn", "О [Аппаратная максимально-токовая защита]", nullptr},
    {"300000 000 000", VIC, P1, "RedOn", "[Код 3]", nullptr},
    {"010000 000 000", VIC, P2, "RedOn", "  [Работа узла предзаряда емкости фильтра]", nullptr},
    {"070000 000 000", VIC, P2, "RedOn", "B [Блокировка защит при включении отладочного режима]",
     nullptr},
    {"080000 000 000", VIC, P2, "RedOn", "[Код 8]", nullptr},
    {"0A0000 000 000", VIC, P2, "RedOn", "[Код A]", nullptr},
    {"001000 000 000", VIC, P3, "RedOn", "E [Защита от превышения максимально допустимой скорости]",
     nullptr},
    {"002000 000 000", VSC, P3, "RedOn", "D [Защита от несоответствия скорости заданной]", nullptr},
    {"004000 000 000", VIO, P3, "RedOff", "[Не активен]", nullptr},
    {"001000 000 000", SIO, P3, "RedOff", "[Не активен]", nullptr}, // SIO has no speed trips
    {"000800 000 000", VIC, P4, "RedOn", "N [Защита от потери сигнала токовой петли (I<4mA)]",
     nullptr},
    {"000300 000 000", VIC, P4, "RedOn", "M [Защита от ошибки энергонезависимой памяти]", nullptr},
    {"000900 000 000", VIC, P4, "RedOn", "[Код 9]", nullptr},
    {"000010 000 000", VIC, P5, "YellowOn", "T [Температурная защита преобразователя]", nullptr},
    {"000050 000 000", VIC, P5, "YellowOn", "T [Температурная защита преобразователя]", nullptr},
    {"000020 000 000", VIC, P5, "YellowOn", "[Код 2]", nullptr},
    {"000001 000 000", VIC, P6, "RedOn", "Q [Температурная защита двигателя]", nullptr},
    {"000022 000 000", VIC, P6, "YellowOn", "I [Время-токовая защита двигателя]", nullptr},
    {"000003 000 000", VIC, P6, "RedOn", "[Код 3]", nullptr},
    {"000023 000 000", VIC, P6, "YellowOn", "[Код 3]", nullptr},
    {"000000 000 000", VIC, P8, "GreenOff", "[Снятие блокировки]", "GreenOff"},
    {"000000 100 000", VIC, P8, "GreenOn", "[Снятие блокировки]", "GreenOff"},
    {"000000 200 000", VIC, P8, "GreenOff", "[Снятие блокировки]", "GreenOn"},
    {"000000 300 000", VIC, P8, "GreenOn", "[Снятие блокировки]", "GreenOn"},
    {"000000 010 000", VIC, P9, "GreenOn", "[Готовность 1]", "GreenOff"},
    {"000000 020 000", VIC, P9, "GreenOn", "[Готовность 1]", "GreenOn"},
    {"000000 001 000", VIC, P10, "GreenOn", "[Индикатор 1]", "GreenOff"},
    {"000000 002 000", VIC, P10, "GreenOff", "[Индикатор 1]", "GreenOn"},
    {"000000 003 000", VIC, P10, "GreenOn", "[Индикатор 1]", "GreenOn"},
    {"000000 000 100", VIC, P12, "GreenOn", "f [Флаг разрешения сетевого управления]", nullptr},
    {"000000 000 E00", VIC, P12, "GreenOff", "f [Флаг разрешения сетевого управления]", nullptr},
    {"000000 000 010", VIC, P13, "GreenOn", "a [Режим автоматического определения параметров]",
     nullptr},
    {"000000 000 060", VIC, P13, "GreenOn", "d [Режим динамического торможения]", nullptr},
    {"000000 000 070", VIC, P13, "GreenOn", "[Код 7]", nullptr},
    {"000000 000 008", VIO, P14, "GreenOn", "p [Режим работы с постоянной мощностью]", nullptr},
    {"000000 000 008", SIO, P14, "GreenOn", "p [Режим работы с постоянной мощностью]", nullptr},
    {"000000 000 007", VIC, P14, "GreenOff", "m [Режим работы с постоянным моментом]", nullptr},
    {"000000 000 008", VSC, P14, "GreenOff", "m [Режим работы с постоянным моментом]", nullptr},
};

TEST(StatusDecode, EveryRowByItsRules) {
    for (const RowCase& c : rowCases) {
        const StatusLook look =
            StatusDecode::decode(registersOf(c.status), c.type, StatusDecode::initialLook());
        const StatusRowLook& row = look.rows[std::size_t(c.row)];
        const QString where = QStringLiteral("%1 type %2 row %3")
                                  .arg(c.status)
                                  .arg(SchemaTypes::code(c.type))
                                  .arg(row.label);
        EXPECT_STREQ(statusLampName(row.lamp), c.lamp) << where.toStdString();
        EXPECT_EQ(row.text, QString::fromUtf8(c.text)) << where.toStdString();
        if (c.childLamp) {
            EXPECT_STREQ(statusLampName(row.childLamp), c.childLamp) << where.toStdString();
        }
        EXPECT_EQ(look.statusText, QString::fromLatin1(c.status)) << where.toStdString();
    }
}

TEST(StatusDecode, InitialPanel) {
    struct Expected {
        const char* label;
        const char* lamp;
        const char* text;
        const char* childText;
    };
    const Expected expected[StatusRowCount] = {
        {"П1", "RedOff", "[Не активен]", nullptr},
        {"П2", "RedOff", "[Не активен]", nullptr},
        {"П3", "RedOff", "[Не активен]", nullptr},
        {"П4", "RedOff", "[Не активен]", nullptr},
        {"П5", "YellowOff", "[Не активен]", nullptr},
        {"П6", "YellowOff", "[Не активен]", nullptr},
        {"П8", "GreenOff", "[Снятие блокировки]", "[Разрешение задания]"},
        {"П9", "GreenOff", "[Готовность 1]", "[Готовность 2]"},
        {"П10", "GreenOff", "[Индикатор 1]", "[Индикатор 2]"},
        {"П12", "GreenOff", "f [Флаг разрешения сетевого управления]", nullptr},
        {"П13", "GreenOff", "[Не активен]", nullptr},
        {"П14", "GreenOff", "m [Режим работы с постоянным моментом]", nullptr},
    };
    const StatusLook look = StatusDecode::initialLook();
    for (int i = 0; i < StatusRowCount; ++i) {
        const StatusRowLook& row = look.rows[std::size_t(i)];
        const Expected& e = expected[i];
        EXPECT_EQ(row.label, QString::fromUtf8(e.label));
        EXPECT_STREQ(statusLampName(row.lamp), e.lamp) << e.label;
        EXPECT_EQ(row.text, QString::fromUtf8(e.text)) << e.label;
        EXPECT_EQ(row.hasChild, e.childText != nullptr) << e.label;
        if (e.childText) {
            EXPECT_EQ(row.childText, QString::fromUtf8(e.childText)) << e.label;
            EXPECT_STREQ(statusLampName(row.childLamp), "GreenOff") << e.label;
        }
    }
    EXPECT_FALSE(look.driveUnblocked.has_value());
}

// Values without a rule leave the two-lamp rows and the command-bit states as they were.
TEST(StatusDecode, UnlistedValuesKeepWhatWasShown) {
    StatusLook before =
        StatusDecode::decode(registersOf("000000 321 000"), VIC, StatusDecode::initialLook());
    ASSERT_TRUE(before.driveUnblocked.has_value());
    EXPECT_TRUE(*before.driveUnblocked);
    EXPECT_TRUE(*before.referenceEnabled);

    const StatusLook after = StatusDecode::decode(registersOf("000000 435 000"), VIC, before);
    for (Row r : {P8, P9, P10}) {
        EXPECT_EQ(after.rows[r].lamp, before.rows[r].lamp) << int(r);
        EXPECT_EQ(after.rows[r].childLamp, before.rows[r].childLamp) << int(r);
    }
    EXPECT_FALSE(after.driveUnblocked.has_value());
    EXPECT_FALSE(after.referenceEnabled.has_value());
    // A row SIO does not decode keeps what it showed, while the others follow the line.
    const StatusLook tripped =
        StatusDecode::decode(registersOf("112000 000 000"), VIC, StatusDecode::initialLook());
    const StatusLook sio = StatusDecode::decode(registersOf("000000 000 000"), SIO, tripped);
    EXPECT_EQ(sio.rows[P3].text, tripped.rows[P3].text);
    EXPECT_EQ(sio.rows[P1].text, QStringLiteral("[Не активен]"));
}

TEST(StatusDecode, PositionEightSetsTheCommandBits) {
    const struct {
        const char* status;
        bool unblocked;
        bool enabled;
    } cases[] = {{"000000 000 000", false, false},
                 {"000000 100 000", true, false},
                 {"000000 200 000", false, true},
                 {"000000 300 000", true, true}};
    for (const auto& c : cases) {
        const StatusLook look =
            StatusDecode::decode(registersOf(c.status), VIC, StatusDecode::initialLook());
        ASSERT_TRUE(look.driveUnblocked.has_value()) << c.status;
        EXPECT_EQ(*look.driveUnblocked, c.unblocked) << c.status;
        EXPECT_EQ(*look.referenceEnabled, c.enabled) << c.status;
    }
}

TEST(StatusDecode, TextTakesTheLowFourBitsAsUpperCaseDigits) {
    Registers r{};
    for (int i = 0; i < StatusRegisterCount; ++i)
        r[std::size_t(i)] = 0x1230 + i; // only the low four bits count
    r[11] = -1;                         // a negative word still gives one digit
    EXPECT_EQ(StatusDecode::statusText(r), QStringLiteral("012345 678 9AF"));
}

} // namespace

namespace {

// The trips of a status line: protections the drive stopped on, as their rows show them;
// units at work, modes and flags are none, and neither are positions 7 to 14.
TEST(StatusDecode, TripsAreTheProtectionsAsTheirRowsShowThem) {
    struct Case {
        const char* status;
        SchemaType type;
        QStringList trips;
    } cases[] = {
        {"000000 310 101", VIC, {}},
        {"010000 000 000", VIC, {}}, // pre-charge at work
        {"020000 000 000", VIC, {}}, // braking unit at work
        {"070000 000 000", VIC, {}}, // protections blocked in debug mode
        {"000020 000 000", VIC, {}}, // П5's bit 1 only colours П6
        {"004000 000 000", VIC, {}}, // П3's 4 counts as 0
        {"001000 000 000", SIO, {}}, // no speed trips on SIO
        {"000200 000 000", VIC, {"П4: C [Защита от сбоя в микропроцессорном ядре]"}},
        {"030000 000 000", VIC, {"П2: L [Защита от понижения напряжения]"}},
        {"000010 000 000", VIC, {"П5: T [Температурная защита преобразователя]"}},
        {"000022 000 000", VIC, {"П6: I [Время-токовая защита двигателя]"}},
        // A protection this program cannot name is still a trip.
        {"300000 000 000", VIC, {"П1: [Код 3]"}},
        {"102000 000 000",
         VSC,
         {"П1: Х [Программная максимально-токовая защита]",
          "П3: D [Защита от несоответствия скорости заданной]"}},
    };
    for (const Case& c : cases) {
        const StatusLook look =
            StatusDecode::decode(registersOf(c.status), c.type, StatusDecode::initialLook());
        EXPECT_EQ(look.trips, c.trips) << c.status;
    }
    // A line without the trip takes it away again.
    StatusLook look =
        StatusDecode::decode(registersOf("000200 000 000"), VIC, StatusDecode::initialLook());
    look = StatusDecode::decode(registersOf("000000 000 000"), VIC, look);
    EXPECT_TRUE(look.trips.isEmpty());
}

} // namespace

namespace {

// The trip strip and the lamps read one decode: whatever digit a position carries, a row the
// strip names has its lamp on, and a row whose lamp is off is not in the strip.
TEST(StatusDecode, EveryTripNamedHasItsLampOn) {
    const std::size_t positions[] = {P1, P2, P3, P4, P5, P6, P13};
    for (const SchemaType type : {SIO, VIC, VSC, VIO}) {
        for (const std::size_t position : positions) {
            for (int digit = 0; digit < 16; ++digit) {
                for (const int p5 : {0, 2}) {
                    Registers r{};
                    r[P5] = p5;
                    r[position] = digit;
                    const StatusLook look =
                        StatusDecode::decode(r, type, StatusDecode::initialLook());
                    for (const StatusRowLook& row : look.rows) {
                        const bool named =
                            look.trips.contains(row.label + QStringLiteral(": ") + row.text);
                        const QString lamp = QString::fromLatin1(statusLampName(row.lamp));
                        if (named) {
                            EXPECT_TRUE(lamp.endsWith(QLatin1String("On")))
                                << SchemaTypes::shortName(type).toStdString() << " "
                                << look.statusText.toStdString() << " " << row.label.toStdString();
                        }
                    }
                }
            }
        }
    }
}

} // namespace
