// Loading the register map from broken or foreign files, and lookups on a map that failed to
// load. The delivered map itself is covered in test_delivered_register_map.cpp.
#include "core/program_folder.h"
#include "core/register_map.h"

#include <QDir>
#include <QLocale>
#include <QVector>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString fixture(const char* name) {
    return QStringLiteral(TORVANE_FIXTURES_DIR "/") + QString::fromLatin1(name);
}

// Asks the program folder for the path on each call, so tests that load this map need a layout in
// which the system files can be found.
QString deliveredMap() {
    return ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"));
}

// One row entry of a generated data packet; a field set to nullptr is left out.
struct MapRow {
    // Kept as a list and not a map, so packet() writes the attributes in the order in which they
    // were first set.
    QVector<std::pair<QByteArray, QByteArray>> fields;
    // Replaces the value in place, appends a new name, or drops the field when the value is
    // nullptr; dropping a name that is not there does nothing. An empty string is not nullptr:
    // set("IsBit", "") still writes IsBit="", whereas set("Addr", nullptr) writes no Addr at all.
    // The two are different faults to the loader.
    void set(const char* field, const char* value) {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].first == field) {
                if (value)
                    fields[i].second = value;
                else
                    fields.remove(i);
                // Leaving at the first match is enough, because appending happens only when the
                // name was not found, and it ends the loop before a removal can upset the index.
                return;
            }
        }
        if (value)
            fields.append(std::make_pair(QByteArray(field), QByteArray(value)));
    }
};

// The same text goes into Name and Name2, so a case that later changes Name2 leaves Name intact. A
// null scale leaves the attribute out, as the section row does.
MapRow mapRow(int id, int addr, const char* flags, const char* name2, const char* scale,
              bool isBit = false) {
    MapRow r;
    r.set("ID", QByteArray::number(id));
    r.set("Addr", QByteArray::number(addr));
    r.set("IsBit", isBit ? "1" : "0");
    r.set("Flags", flags);
    r.set("Name", name2);
    r.set("Name2", name2);
    r.set("Scale", scale);
    return r;
}

// A section row and one block of a parameter set: two settings, a pair, two more settings.
QVector<MapRow> soundRows() {
    // The row at index i has ID i + 1, which is how the case tables pair an index with the ID they
    // expect: index 4 is ID 5, UPmax1_fr. The block runs over addresses 9000 to 9005 without a
    // gap, and the range tests count on that.
    return {
        mapRow(1, 0, "0000000000", "No", nullptr),
        mapRow(2, 9000, "0010100000", "Kp1", "0.01"),
        mapRow(3, 9001, "0010100000", "Ki1", "0.01"),
        mapRow(4, 9002, "1111001000", "UPmax1", "1"),
        mapRow(5, 9003, "1010100000", "UPmax1_fr", "1.52587890625e-05"),
        mapRow(6, 9004, "0010100000", "Kd1", "0.01"),
        mapRow(7, 9005, "0010100000", "Td1", "0.001"),
    };
}

// Values are pasted in without XML escaping, so a test value must not contain a quote, an
// ampersand or an angle bracket; otherwise the packet would fail as XML and not for the fault
// under test.
QByteArray packet(const QVector<MapRow>& rows) {
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\">"
                     "<METADATA><PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\" "
                     "AUTOINCVALUE=\"1196\"/></METADATA>\n<ROWDATA>\n";
    for (const MapRow& r : rows) {
        xml += "<ROW RowState=\"4\"";
        for (const auto& f : r.fields)
            xml += " " + f.first + "=\"" + f.second + "\"";
        xml += "/>\n";
    }
    return xml + "</ROWDATA></DATAPACKET>\n";
}

} // namespace

// Loads a good map first, so that the empty lookups afterwards show the refused file has cleared
// the old content and did not merely add nothing.
TEST(RegisterMapLoad, MapWithBrokenRowsIsRefusedAndListsThemById) {
    RegisterMap map;
    ASSERT_TRUE(map.load(deliveredMap()));
    QString error;
    EXPECT_FALSE(map.load(fixture("regmap_broken_rows.xml"), &error));
    // Nothing of the file is used: a lookup of a sound row finds nothing either.
    EXPECT_FALSE(map.isLoaded());
    EXPECT_EQ(map.size(), 0);
    EXPECT_EQ(map.find(QStringLiteral("Current")), -1);
    EXPECT_EQ(map.find(QStringLiteral("Zadanie")), -1) << "the previous content is gone";

    // Listed in the order in which the errors must appear. The colon belongs to the match, so "ID
    // 4:" cannot be satisfied by an ID such as 40.
    const char* const ids[] = {
        "ID 4:", // missing field
        "ID 5:", // Addr is not a number
        "ID 6:", // Scale does not parse
        "ID 8:", // no key at all
    };
    // Has to be an ASSERT, since the loop below indexes four entries.
    ASSERT_EQ(map.rowErrors().size(), 4) << map.rowErrors().join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(map.rowErrors().at(i).startsWith(QLatin1String(ids[i])))
            << map.rowErrors().at(i).toStdString();
        // The error text handed to the caller must carry the row messages too, not just a general
        // refusal.
        EXPECT_TRUE(error.contains(map.rowErrors().at(i))) << error.toStdString();
    }
    // A later sound load forgets the list.
    ASSERT_TRUE(map.load(deliveredMap()));
    EXPECT_TRUE(map.rowErrors().isEmpty());
}

// Puts one fault at a time into otherwise sound rows and expects exactly one row error, so a bad
// row must not drag its neighbours into the list. With idBackwards the IDs run 1, 2, 3, 4, 2, 6,
// 7: the second 2 is reported, while the 6 after it is not.
TEST(RegisterMapLoad, EveryMalformedRowIsBrokenAndNamedByItsId) {
    struct Case {
        const char* label;
        int row; // index into soundRows()
        const char* field;
        const char* value; // nullptr: the field is left out
        const char* listed;
    };
    // Addresses past 65535 are refused, and so are nan and inf, although they are spellings a
    // number parser may accept. A row without an ID is named by its position counted from one, so
    // index 4 becomes row 5.
    const Case cases[] = {
        {"flagsNine", 2, "Flags", "001010000", "ID 3: неверное поле Flags"},
        {"flagsEleven", 2, "Flags", "00101000000", "ID 3: неверное поле Flags"},
        {"flagsNotBinary", 2, "Flags", "0010120000", "ID 3: неверное поле Flags"},
        {"isBitTwo", 3, "IsBit", "2", "ID 4: неверное поле IsBit"},
        {"isBitEmpty", 3, "IsBit", "", "ID 4: неверное поле IsBit"},
        {"addrText", 5, "Addr", "abc", "ID 6: неверное поле Addr"},
        {"addrNegative", 5, "Addr", "-1", "ID 6: неверное поле Addr"},
        {"addrPastTop", 5, "Addr", "65536", "ID 6: неверное поле Addr"},
        {"addrHuge", 5, "Addr", "999999", "ID 6: неверное поле Addr"},
        {"addrMissing", 5, "Addr", nullptr, "ID 6: неверное поле Addr"},
        {"name2Empty", 1, "Name2", "", "ID 2: нет поля Name2"},
        {"name2Blank", 1, "Name2", "  ", "ID 2: нет поля Name2"},
        {"scaleText", 2, "Scale", "x", "ID 3: неверное поле Scale"},
        {"scaleNan", 2, "Scale", "nan", "ID 3: неверное поле Scale"},
        {"scaleInf", 2, "Scale", "inf", "ID 3: неверное поле Scale"},
        {"scaleMinusInf", 4, "Scale", "-inf", "ID 5: неверное поле Scale"},
        {"idRepeated", 4, "ID", "4", "ID 4: нарушен порядок строк"},
        {"idBackwards", 4, "ID", "2", "ID 2: нарушен порядок строк"},
        {"idMissing", 4, "ID", nullptr, "ID ? (строка 5): нет поля ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Built afresh for each case, so a change does not carry over into the next one.
        QVector<MapRow> rows = soundRows();
        rows[c.row].set(c.field, c.value);
        RegisterMap map;
        QString error;
        EXPECT_FALSE(map.loadFromData(packet(rows), &error));
        EXPECT_FALSE(map.isLoaded());
        EXPECT_EQ(map.size(), 0);
        ASSERT_EQ(map.rowErrors().size(), 1) << map.rowErrors().join('\n').toStdString();
        // The expected texts hold Cyrillic letters and need decoding as UTF-8. Comparing the start
        // leaves the loader free to add detail after it.
        EXPECT_TRUE(map.rowErrors().first().startsWith(QString::fromUtf8(c.listed)))
            << map.rowErrors().first().toStdString();
        EXPECT_TRUE(error.contains(map.rowErrors().first()));
    }
}

// The counterpart of the malformed rows: these values must load. Loading judges rows one by one
// and does not ask for consecutive addresses, so Td1 may move from 9005 to 65535 or 0. IDs have to
// rise but may skip, and a repeated Name2 is allowed.
TEST(RegisterMapLoad, FieldsAtTheirLimitsAreSound) {
    struct Case {
        const char* label;
        int row;
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"addrTop", 6, "Addr", "65535"},       {"addrZero", 6, "Addr", "0"},
        {"scaleEmpty", 6, "Scale", ""},        {"scaleMissing", 6, "Scale", nullptr},
        {"scaleExponent", 6, "Scale", "1e-5"}, {"idGap", 6, "ID", "100"},
        {"name2Repeated", 6, "Name2", "Kp1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QVector<MapRow> rows = soundRows();
        rows[c.row].set(c.field, c.value);
        RegisterMap map;
        QString error;
        EXPECT_TRUE(map.loadFromData(packet(rows), &error)) << error.toStdString();
        EXPECT_EQ(map.size(), rows.size());
        EXPECT_TRUE(map.rowErrors().isEmpty());
    }
}

TEST(RegisterMapLoad, FloatsReadTheSameUnderAnyLocale) {
    // The data packet writes floats in the C locale; a comma locale must not change them.
    for (const QLocale& locale : {QLocale(QLocale::Russian, QLocale::Russia),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        // Changes what a default-constructed QLocale uses; Russian writes the decimal separator as
        // a comma, so a locale-dependent parse of "0.01" would show up here.
        QLocale::setDefault(locale);
        RegisterMap map;
        ASSERT_TRUE(map.loadFromData(packet(soundRows())));
        const RegisterRow* low = map.findRow(QStringLiteral("UPmax1_fr"));
        ASSERT_NE(low, nullptr);
        // An exact comparison works because 1.52587890625e-05 is 2 to the power of -16, which a
        // double holds without rounding.
        EXPECT_EQ(low->scale, 1.0 / 65536) << locale.name().toStdString();
        EXPECT_EQ(map.findRow(QStringLiteral("Kp1"))->scale, 0.01);
    }
    // The default locale belongs to the whole process, so it is set here explicitly and does not
    // depend on which locale the loop tried last.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(RegisterMapLoad, FilesThatAreNoMapFailAndLeaveTheMapEmpty) {
    const char* const files[] = {
        "regmap_missing.xml",      // no such file
        "regmap_not_xml.xml",      // plain text
        "regmap_truncated.xml",    // cut off in the middle of the rows
        "regmap_not_a_packet.xml", // XML of another kind
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        RegisterMap map;
        // A failed load replaces whatever was loaded before.
        ASSERT_TRUE(map.load(deliveredMap()));
        QString error;
        EXPECT_FALSE(map.load(fixture(file), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(map.isLoaded());
        EXPECT_EQ(map.size(), 0);
        EXPECT_EQ(map.find(QStringLiteral("Zadanie")), -1);
    }
}

TEST(RegisterMapLoad, DeliveredMapIsFoundInTheProgramFolder) {
    // Holds only while the system files lie below the program folder, as in the build tree; an
    // installed layout keeps them under share/ and would not match.
    EXPECT_TRUE(deliveredMap().startsWith(ProgramFolder::path()));
    RegisterMap map;
    QString error;
    ASSERT_TRUE(map.load(deliveredMap(), &error)) << error.toStdString();
    EXPECT_TRUE(map.rowErrors().isEmpty());
}

TEST(RegisterMapLookup, AMapThatFailedToLoadFindsNothing) {
    RegisterMap map;
    // The result is ignored on purpose: what matters here is how lookups behave on the map left
    // behind.
    map.load(fixture("regmap_missing.xml"));
    RegisterRange range;
    // A marker value no lookup would produce here, so that a write to the result by a failing
    // range() is noticed.
    range.start = 77;
    EXPECT_EQ(map.find(QStringLiteral("No")), -1);
    EXPECT_EQ(map.findRow(QStringLiteral("Zadanie")), nullptr);
    EXPECT_FALSE(map.range(QStringLiteral("Zadanie"), QStringLiteral("Nr"), &range));
    EXPECT_FALSE(map.range(QStringLiteral("Iss"), QStringLiteral("Iss"), &range));
    EXPECT_EQ(range.start, 77) << "a failed range leaves the result untouched";
    EXPECT_EQ(map.next(0), -1);
}

TEST(RegisterMapLookup, RangesWithAnUnknownOrReversedEndFail) {
    RegisterMap map;
    ASSERT_TRUE(map.load(deliveredMap()));
    struct Case {
        const char* first;
        const char* last;
    };
    // An unknown last name, an unknown first name, and two known names in the wrong order.
    const Case cases[] = {
        {"Zadanie", "NoSuchName"},
        {"NoSuchName", "Nr"},
        {"Nr", "Zadanie"},
    };
    for (const Case& c : cases) {
        RegisterRange range;
        EXPECT_FALSE(map.range(QString::fromLatin1(c.first), QString::fromLatin1(c.last), &range))
            << c.first << ".." << c.last;
    }
    EXPECT_EQ(RegisterMap::notFoundText(QStringLiteral("Nrmax5")),
              QString::fromUtf8("Параметр 'Nrmax5' не найден"));
}

TEST(RegisterMapRange, RepeatedNamesKeepTheFirstRowAndTheBlock) {
    // A copy of a block's last name before the block, and of its first name after it.
    QVector<MapRow> rows = soundRows();
    // Table order becomes No, Td1 at 8000, Kp1 to Td1 at 9000 to 9005, then Kp1 at 9100: nine
    // rows, with both end names of the block occurring twice.
    rows.insert(1, mapRow(2, 8000, "0010100000", "Td1", "0.01"));
    rows.append(mapRow(20, 9100, "0010100000", "Kp1", "0.01"));
    // Loading demands rising IDs, so the rows shifted by the insertion are renumbered 3 to 8,
    // between the inserted row's 2 and the appended row's 20.
    for (int i = 2; i < rows.size() - 1; ++i)
        rows[i].set("ID", QByteArray::number(i + 1));
    RegisterMap map;
    QString error;
    ASSERT_TRUE(map.loadFromData(packet(rows), &error)) << error.toStdString();
    // Lookups find the first row of a name in table order.
    EXPECT_EQ(map.findRow(QStringLiteral("Td1"))->addr, 8000);
    EXPECT_EQ(map.findRow(QStringLiteral("Kp1"))->addr, 9000);
    // The search starts at Kp1, index 2, and so passes over the Td1 at index 1 and finds the one
    // at index 7, which is 9 - 2. Starting at size() is allowed and finds nothing.
    EXPECT_EQ(map.findFrom(QStringLiteral("Td1"), map.find(QStringLiteral("Kp1"))), map.size() - 2);
    EXPECT_EQ(map.findFrom(QStringLiteral("Kp1"), map.size()), -1);

    RegisterRange range;
    // The first name is taken from its first row and the last name is searched from there on.
    // Taking the first Td1 of the table instead would put the end before the start and the range
    // would fail.
    ASSERT_TRUE(map.range(QStringLiteral("Kp1"), QStringLiteral("Td1"), &range, &error))
        << error.toStdString();
    EXPECT_EQ(range.start, 9000);
    EXPECT_EQ(range.count, 6);
    // Guards the indexing below: rows and registers run in parallel, with registers[k] holding the
    // address of the table row rows[k].
    ASSERT_EQ(range.rows.size(), 6);
    for (int k = 0; k < range.rows.size(); ++k)
        EXPECT_EQ(range.registers[k], map.row(range.rows[k]).addr) << k;
    ASSERT_TRUE(map.range(QStringLiteral("Td1"), QStringLiteral("Td1"), &range));
    EXPECT_EQ(range.start, 8000) << "a single name is the first row of that name";
}

TEST(RegisterMapRange, ABlockWithAGapOrAnExtraRowIsRefused) {
    // Rows that are each sound but do not run on in their block: whatever the numbering, some
    // value would land on another parameter's register.
    struct Case {
        const char* label;
        // Works on the case's own copy of the rows and may alter rows, order and IDs.
        std::function<void(QVector<MapRow>&)> change;
        const char* offending; // the row the refusal names
    };
    // The row named is the first one whose address does not follow its predecessor's. Without Kd1,
    // Td1 at 9005 comes after 9003; without UPmax1_fr, Kd1 at 9004 comes after 9002; the extra row
    // repeats 9003.
    const Case cases[] = {
        {"rowRemoved", [](QVector<MapRow>& r) { r.remove(5); }, "ID 7 (Td1)"},
        {"addressSkipped", [](QVector<MapRow>& r) { r[5].set("Addr", "9005"); }, "ID 6 (Kd1)"},
        {"extraRowSameAddress",
         [](QVector<MapRow>& r) {
             MapRow extra = mapRow(50, 9003, "0010100000", "Extra", "1");
             r.insert(5, extra);
             // IDs from here on are renumbered to keep rising; otherwise the load would refuse the
             // file before range() could be tried.
             r[5].set("ID", "6");
             r[6].set("ID", "7");
             r[7].set("ID", "8");
         },
         "ID 6 (Extra)"},
        {"lowWordMissing", [](QVector<MapRow>& r) { r.remove(4); }, "ID 6 (Kd1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QVector<MapRow> rows = soundRows();
        c.change(rows);
        RegisterMap map;
        QString error;
        // The load must succeed: a broken run of addresses is found by range() and not by the
        // loader.
        ASSERT_TRUE(map.loadFromData(packet(rows), &error)) << error.toStdString();
        RegisterRange range;
        range.start = -5;
        QString why;
        EXPECT_FALSE(map.range(QStringLiteral("Kp1"), QStringLiteral("Td1"), &range, &why));
        EXPECT_EQ(range.start, -5);
        EXPECT_TRUE(why.contains(QLatin1String(c.offending))) << why.toStdString();
        // The block up to the first row that breaks the run is still a block.
        ASSERT_TRUE(map.range(QStringLiteral("Kp1"), QStringLiteral("Ki1"), &range, &why))
            << why.toStdString();
        // Kp1 and Ki1 at 9000 and 9001 come before the damage in each case, so the run is checked
        // for the requested block and not for the whole table.
        EXPECT_EQ(range.count, 2);
    }
}

TEST(RegisterMapRange, ABlockEndingOnASectionRowCountsOnlyItsRegisters) {
    // Section rows sit at address 0; a block that ends on one must not take its address as
    // the end of the block (that made a negative register count).
    QVector<MapRow> rows = soundRows();
    // The name "No" now stands at index 0 and index 7. The end is searched from the first name
    // onwards, so the row at index 7 closes the block.
    rows.append(mapRow(8, 0, "0000000000", "No", nullptr));
    RegisterMap map;
    QString error;
    ASSERT_TRUE(map.loadFromData(packet(rows), &error)) << error.toStdString();
    RegisterRange range;
    ASSERT_TRUE(map.range(QStringLiteral("Kp1"), QStringLiteral("No"), &range, &error))
        << error.toStdString();
    EXPECT_EQ(range.start, 9000);
    // Six registers, 9000 to 9005. The section row still has its entry in registers, marked -1, so
    // the list is longer than the count.
    EXPECT_EQ(range.count, 6);
    EXPECT_EQ(range.registers.last(), -1);
    // The smallest such block: one register at 9005 followed by the section row.
    ASSERT_TRUE(map.range(QStringLiteral("Td1"), QStringLiteral("No"), &range, &error));
    EXPECT_EQ(range.count, 1);
}
