// Loading the register map from broken or foreign files, and lookups on a map that failed to
// load. The delivered map itself is covered in test_delivered_register_map.cpp.
#include "core/program_folder.h"
#include "core/register_map.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

QString fixture(const char* name) {
    return QStringLiteral(TORVANE_FIXTURES_DIR "/") + QString::fromLatin1(name);
}

QString deliveredMap() {
    return ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"));
}

} // namespace

TEST(RegisterMapLoad, BrokenRowsAreListedWithTheirIdAndTheRestLoads) {
    RegisterMap map;
    QString error;
    ASSERT_TRUE(map.load(fixture("regmap_broken_rows.xml"), &error)) << error.toStdString();
    EXPECT_TRUE(map.isLoaded());
    EXPECT_EQ(map.autoIncValue(), 10);

    struct Broken {
        const char* id;
        const char* name2;
    };
    const Broken broken[] = {
        {"ID 4:", "NoFlags"},  // missing field
        {"ID 5:", "BadAddr"},  // Addr is not a number
        {"ID 6:", "BadScale"}, // Scale does not parse
        {"ID 8:", "No_Key"},   // no key at all
    };
    ASSERT_EQ(map.rowErrors().size(), 4) << map.rowErrors().join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(map.rowErrors().at(i).startsWith(QLatin1String(broken[i].id)))
            << map.rowErrors().at(i).toStdString();
        EXPECT_EQ(map.find(QString::fromLatin1(broken[i].name2)), -1) << broken[i].name2;
    }

    // The sound rows are all there, in ID order, and can be found and walked.
    ASSERT_EQ(map.size(), 5);
    const int ids[] = {1, 2, 3, 7, 9};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(map.row(i).id, ids[i]);
    const RegisterRow* current = map.findRow(QStringLiteral("Current"));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->addr, 8453);
    EXPECT_DOUBLE_EQ(current->scale, 0.01);
    const RegisterRow* enable = map.findRow(QStringLiteral("Enable"));
    ASSERT_NE(enable, nullptr);
    EXPECT_TRUE(enable->isBit);
    EXPECT_TRUE(enable->scaleEmpty);
    EXPECT_EQ(map.next(map.find(QStringLiteral("Speed"))), map.find(QStringLiteral("Speed_fr")));
}

TEST(RegisterMapLoad, FloatsReadTheSameUnderAnyLocale) {
    // The data packet writes floats in the C locale; a comma locale must not change them.
    for (const QLocale& locale : {QLocale(QLocale::Russian, QLocale::Russia),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        RegisterMap map;
        ASSERT_TRUE(map.load(fixture("regmap_broken_rows.xml")));
        const RegisterRow* low = map.findRow(QStringLiteral("Speed_fr"));
        ASSERT_NE(low, nullptr);
        EXPECT_EQ(low->scale, 1.0 / 65536) << locale.name().toStdString();
    }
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
    EXPECT_TRUE(deliveredMap().startsWith(ProgramFolder::path()));
    RegisterMap map;
    QString error;
    ASSERT_TRUE(map.load(deliveredMap(), &error)) << error.toStdString();
    EXPECT_TRUE(map.rowErrors().isEmpty());
}

TEST(RegisterMapLookup, AMapThatFailedToLoadFindsNothing) {
    RegisterMap map;
    map.load(fixture("regmap_missing.xml"));
    RegisterRange range;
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
