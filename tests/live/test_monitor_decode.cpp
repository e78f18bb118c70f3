#include "core/program_folder.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "core/schema_types.h"
#include "live/monitor_decode.h"
#include "params/cell_text.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr SchemaType SIO = SchemaType::Sio;
constexpr SchemaType VIC = SchemaType::Vic;
constexpr SchemaType VSC = SchemaType::Vsc;
constexpr SchemaType VIO = SchemaType::Vio;

// The delivered register map and a delivered template, with the whole RTU block as words.
class MonitorDecodeTest : public ::testing::Test {
protected:
    void load(SchemaType type, int size) {
        QString error;
        ASSERT_TRUE(map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml")), &error))
            << error.toStdString();
        ASSERT_TRUE(doc.load(ProgramFolder::sysFile(SchemaTypes::templateFile(type)), &error))
            << error.toStdString();
        doc.setPowerSize(size);
        schemaType = type;
        ASSERT_TRUE(MonitorDecode::block(map, false, &start, &count));
        words = QVector<int>(count, 0);
    }
    void setWord(const char* name, int value, int offset = 0) {
        const RegisterRow* row = map.findRow(QLatin1String(name));
        ASSERT_NE(row, nullptr) << name;
        words[row->addr - start + offset] = value & 0xFFFF;
    }
    // The names the block could not bring up to date.
    QStringList store(int received = -1) {
        QVector<int> got = words;
        if (received >= 0)
            got.resize(received);
        return MonitorDecode::store(map, doc, schemaType, doc.powerSize(), got);
    }
    double number(const char* name) { return doc.number(QLatin1String(name)); }

    RegisterMap map;
    SchemaDocument doc;
    SchemaType schemaType = SchemaType::Unknown;
    int start = 0;
    int count = 0;
    QVector<int> words;
};

TEST_F(MonitorDecodeTest, BlockLengthFollowsTheFraming) {
    load(VIC, 4);
    int asciiStart = 0;
    int asciiCount = 0;
    ASSERT_TRUE(MonitorDecode::block(map, true, &asciiStart, &asciiCount));
    EXPECT_EQ(asciiStart, start);
    EXPECT_EQ(asciiCount, 26);
    EXPECT_EQ(count, 45);
}

// A value decoded per schema type and power size: raw words through Scale, sign and the
// type's torque and current factors.
TEST_F(MonitorDecodeTest, TorqueAndCurrentsPerTypeAndSize) {
    struct Case {
        SchemaType type;
        int size;
        double torque;  // factor for "Torque" (Scale 0.01)
        double current; // factor for "Id", "Iq", "Iu", "Iv", "Iw" (Scale 0.01)
    };
    const Case cases[] = {
        {SIO, 1, 1, 1},   {SIO, 9, 1, 16}, {VIC, 1, 0.1, 1}, {VIC, 3, 1, 2},  {VSC, 1, 0.1, 0.5},
        {VSC, 3, 0.1, 2}, {VSC, 4, 1, 2},  {VIO, 2, 0.1, 2}, {VIO, 9, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << SchemaTypes::code(c.type) << " size " << c.size);
        load(c.type, c.size);
        setWord("Torque", -1234); // signed
        setWord("Id", 500);
        setWord("Iq", -200);
        setWord("Iu", 300);
        setWord("Iw", -300);
        setWord("Iss", 0xFF00); // unsigned: 652.8 A, no current factor
        setWord("Udc", 5400);
        store();
        EXPECT_NEAR(number("Torque"), -12.34 * c.torque, 1e-9);
        EXPECT_NEAR(number("Id"), 5.0 * c.current, 1e-9);
        EXPECT_NEAR(number("Iq"), -2.0 * c.current, 1e-9);
        EXPECT_NEAR(number("Iu"), 3.0 * c.current, 1e-9);
        EXPECT_NEAR(number("Iw"), -3.0 * c.current, 1e-9);
        EXPECT_NEAR(number("Iss"), 652.8, 1e-9);
        EXPECT_NEAR(number("Udc"), 540.0, 1e-9);
    }
}

// 16.16 pairs: the high word signed, the low word a fraction. Speeds, the reference and the
// angle stay in stored units (rad/s, degrees): the document never holds a display unit.
TEST_F(MonitorDecodeTest, FixedPointPairsInStoredUnits) {
    load(VIC, 4);
    setWord("Nr", 10);
    setWord("Nr", 0x8000, 1);
    setWord("Zadanie", -2);
    setWord("Zadanie", 0x4000, 1);
    setWord("TechParam", 3);
    setWord("TechParam", 0xC000, 1);
    setWord("Ar", 0x4000); // 16384 x 0.0054931640625 = 90 degrees
    store();
    EXPECT_NEAR(number("Nr"), 10.5, 1e-9);
    EXPECT_NEAR(number("Zadanie"), -1.75, 1e-9);
    EXPECT_NEAR(number("TechParam"), 3.75, 1e-9);
    EXPECT_NEAR(number("Ar"), 90.0, 1e-9);
}

// The walk ends one value earlier for VIC than for SIO: "Fs" is a SIO value only.
TEST_F(MonitorDecodeTest, WalkLengthPerType) {
    for (SchemaType type : {SIO, VIC}) {
        load(type, 2);
        doc.setValue(QStringLiteral("Fs"), QStringLiteral("7"));
        doc.setValue(QStringLiteral("Power"), QStringLiteral("7"));
        setWord("Fs", 4000);
        setWord("Power", 150);
        store();
        EXPECT_NEAR(number("Power"), 1.5, 1e-9) << SchemaTypes::code(type);
        EXPECT_NEAR(number("Fs"), type == SIO ? 40.0 : 7.0, 1e-9) << SchemaTypes::code(type);
    }
    load(VSC, 2);
    doc.setValue(QStringLiteral("Power"), QStringLiteral("7"));
    setWord("Fis", 9000);
    setWord("Power", 150);
    store();
    EXPECT_NEAR(number("Fis"), 0.9, 1e-9);
    EXPECT_NEAR(number("Power"), 7.0, 1e-9);
}

TEST_F(MonitorDecodeTest, WorkTimeDateAndStates) {
    load(VIC, 4);
    setWord("WorkTime", 2);
    setWord("WorkTime", 5, 1);
    const int clock[] = {26, 11, 14, 13, 4, 59}; // 2026-12-15 13:04:59
    for (int i = 0; i < 6; ++i)
        setWord("Year", clock[i], i);
    setWord("LIN_Reg1", 0x80 | 0x10); // inputs 1 and C
    setWord("LIN_Reg2", 0x08 | 0x01); // inputs 2 and 8
    setWord("TOUT_Reg", 0x05);        // transistors 1 and 3
    setWord("ROUT_Reg", 0x40);        // relay 2
    EXPECT_TRUE(store().isEmpty());
    EXPECT_NEAR(number("WorkTime"), 2 * 65536.0 + 5, 1e-9);
    EXPECT_EQ(doc.value(QStringLiteral("CurrentDate")), CellText::dateText(QDate(2026, 12, 15)) +
                                                            QLatin1Char(' ') +
                                                            CellText::timeText(QTime(13, 4, 59)));
    EXPECT_EQ(doc.value(QStringLiteral("LIN")), QStringLiteral("##34567#9AB#"));
    EXPECT_EQ(doc.value(QStringLiteral("TO")), QStringLiteral("#2#4"));
    EXPECT_EQ(doc.value(QStringLiteral("RO")), QStringLiteral("1#"));
}

// The clock's registers: year from 2000, month and day from 0, the time of day as the drive
// counts it (hour 0 to 23). What makes no date keeps the old text and is named as not shown.
TEST_F(MonitorDecodeTest, ClockRegistersAndTheDateTheyShow) {
    struct Case {
        int clock[6];
        QDateTime shown; // invalid: the old text stays
    };
    const Case cases[] = {
        {{26, 11, 14, 13, 4, 59}, {QDate(2026, 12, 15), QTime(13, 4, 59)}},
        {{26, 11, 14, 23, 59, 59}, {QDate(2026, 12, 15), QTime(23, 59, 59)}},
        {{27, 0, 0, 0, 0, 0}, {QDate(2027, 1, 1), QTime(0, 0, 0)}},
        {{24, 1, 28, 12, 0, 0}, {QDate(2024, 2, 29), QTime(12, 0, 0)}},
        {{26, 11, 14, 24, 0, 0}, {}},
        {{26, 11, 14, 12, 60, 0}, {}},
        {{26, 11, 14, 12, 0, 60}, {}},
        {{26, 1, 28, 12, 0, 0}, {}}, // 29 February 2026
        {{26, 12, 0, 12, 0, 0}, {}}, // month 13
        {{26, 11, 14, 0xFFFF, 0, 0}, {}},
    };
    load(VIC, 4);
    for (const Case& c : cases) {
        const QString before = QStringLiteral("before");
        doc.setValue(QStringLiteral("CurrentDate"), before);
        for (int i = 0; i < 6; ++i)
            setWord("Year", c.clock[i], i);
        const QStringList stale = store();
        const QString where = QStringLiteral("%1-%2-%3 %4:%5:%6")
                                  .arg(c.clock[0])
                                  .arg(c.clock[1])
                                  .arg(c.clock[2])
                                  .arg(c.clock[3])
                                  .arg(c.clock[4])
                                  .arg(c.clock[5]);
        if (c.shown.isValid()) {
            EXPECT_EQ(doc.value(QStringLiteral("CurrentDate")),
                      CellText::dateText(c.shown.date()) + QLatin1Char(' ') +
                          CellText::timeText(c.shown.time()))
                << where.toStdString();
            EXPECT_TRUE(stale.isEmpty()) << where.toStdString();
        } else {
            EXPECT_EQ(doc.value(QStringLiteral("CurrentDate")), before) << where.toStdString();
            EXPECT_EQ(stale, QStringList{QStringLiteral("CurrentDate")}) << where.toStdString();
        }
    }
}

// An ASCII block ends at the high word of "WorkTime": what needs later registers keeps its text.
TEST_F(MonitorDecodeTest, ShortBlockKeepsWhatItDidNotReceive) {
    load(VIC, 4);
    doc.setValue(QStringLiteral("WorkTime"), QStringLiteral("77"));
    doc.setValue(QStringLiteral("CurrentDate"), QStringLiteral("before"));
    const QString lin = doc.value(QStringLiteral("LIN"));
    setWord("WorkTime", 1);
    setWord("Year", 26);
    setWord("LIN_Reg1", 0xF0);
    setWord("Udc", 5000);
    const QStringList stale = store(26);
    EXPECT_EQ(stale, (QStringList{"WorkTime", "CurrentDate", "LIN", "TO", "RO"}));
    EXPECT_NEAR(number("Udc"), 500.0, 1e-9);
    EXPECT_EQ(doc.value(QStringLiteral("WorkTime")), QStringLiteral("77"));
    EXPECT_EQ(doc.value(QStringLiteral("CurrentDate")), QStringLiteral("before"));
    EXPECT_EQ(doc.value(QStringLiteral("LIN")), lin);
}

} // namespace
