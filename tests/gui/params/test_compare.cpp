// Comparing two schemas: the table model on its own (order, one-sided rows, what counts as a
// difference, filter, CSV), and whole delivered templates loaded as a compare side.
#include "core/register_map.h"
#include "core/schema_document.h"
#include "gui/params/editor_views.h"
#include "gui/params/param_tree.h"
#include "params/cell_text.h"
#include "params/compare_model.h"
#include "params/compare_side.h"
#include "params/display_units.h"
#include "params/schema_editor.h"

#include <QDomElement>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using CompareModel::Entry;
using CompareModel::Row;

namespace {

Entry entry(const char* name, int typeCode, const char* stored, const char* shown,
            const char* group = "Набор параметров 1") {
    Entry e;
    e.name = QString::fromUtf8(name);
    e.caption = QStringLiteral("Параметр ") + e.name;
    e.unit = QStringLiteral("Гц");
    e.group = QString::fromUtf8(group);
    e.type = ValueTypes::fromCode(typeCode);
    e.stored = QString::fromUtf8(stored);
    e.shown = QString::fromUtf8(shown);
    return e;
}

QStringList namesOf(const QVector<Row>& rows, const QVector<int>& which) {
    QStringList names;
    for (int i : which)
        names << rows[i].name;
    return names;
}

QStringList differingNames(const QVector<Row>& rows) {
    QStringList names;
    for (const Row& row : rows) {
        if (row.differs)
            names << row.name;
    }
    return names;
}

TEST(CompareModelTest, RowsFollowTheOrderOfAThenWhatOnlyBHas) {
    const QVector<Entry> a = {entry("P1", 3, "1", "1"), entry("P2", 4, "x", "x"),
                              entry("P3", 3, "2", "2")};
    const QVector<Entry> b = {entry("P3", 3, "5", "5"), entry("P9", 4, "new", "new"),
                              entry("P1", 3, "1", "1")};
    const QVector<Row> rows = CompareModel::compare(a, b);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(namesOf(rows, {0, 1, 2, 3}), (QStringList{"P1", "P2", "P3", "P9"}));
    EXPECT_EQ(differingNames(rows), (QStringList{"P2", "P3", "P9"}));

    // P2 only in A, P9 only in B: the missing side shows the dash, the other its value.
    EXPECT_FALSE(rows[1].inB);
    EXPECT_EQ(rows[1].valueA, "x");
    EXPECT_EQ(rows[1].valueB, CompareModel::missingText());
    EXPECT_FALSE(rows[3].inA);
    EXPECT_EQ(rows[3].valueA, CompareModel::missingText());
    EXPECT_EQ(rows[3].valueB, "new");
    EXPECT_EQ(rows[2].valueA, "2");
    EXPECT_EQ(rows[2].valueB, "5");
    EXPECT_EQ(CompareModel::differenceCount(rows), 3);
}

// Numbers differ as the drive stores them, at their register's step (or, without a register,
// at the schema's decimals), never by the text the tree shows; other types by their stored text.
TEST(CompareModelTest, NumbersDifferAtTheirStoredResolutionOtherTypesAsStored) {
    struct Case {
        const char* what;
        int type;
        const char* storedA;
        const char* shownA;
        const char* storedB;
        const char* shownB;
        double step;
        int decimals;
        bool differs;
    };
    const Case cases[] = {
        // A drive's read-back below the register's step is no difference...
        {"read-back noise", 3, "157.07963267949", "1500", "157.0796", "1500", 0.0001, 1, false},
        {"below the step", 3, "120", "120", "120.04", "120", 0.1, 0, false},
        // ...nor another spelling or another look of the same number...
        {"separator", 3, "1.5", "1,5", "1,5", "1,5", 0.1, 1, false},
        {"shown otherwise", 3, "2", "2", "2.0", "2,0", 0.1, 1, false},
        // ...but a change the drive keeps is one, though the tree shows both alike.
        {"ms below the shown seconds", 3, "5", "5", "5.003", "5", 0.001, 0, true},
        {"tenth below the shown percent", 3, "120", "120", "120.3", "120", 0.1, 0, true},
        {"one step", 3, "-0.5", "-0,5", "-0.4", "-0,5", 0.1, 0, true},
        // Without a register, at the decimals the schema keeps.
        {"no register: shown digit", 3, "1.2", "1,2", "1.26", "1,3", 0.0, 1, true},
        {"no register: noise", 3, "157.07963267949", "157,1", "157.0796", "157,1", 0.0, 1, false},
        {"not a number", 3, "abc", "abc", "1", "1", 0.1, 0, true},
        {"flag", 1, "0", "0", "1", "1", 0.0, 0, true},
        {"indexed choice", 5, "0", "Выкл", "1", "Вкл", 0.0, 0, true},
        {"same index", 5, "1", "Вкл", "1", "Вкл", 0.0, 0, false},
        {"text", 4, "abc", "abc", "abd", "abd", 0.0, 0, true},
        {"text case", 4, "abc", "abc", "ABC", "ABC", 0.0, 0, true},
        {"date", 6, "01.02.2024", "01.02.2024", "02.02.2024", "02.02.2024", 0.0, 0, true},
    };
    auto number = [](const char* name, const Case& c, const char* stored, const char* shown) {
        Entry e = entry(name, c.type, stored, shown);
        if (e.type == ValueType::Number) {
            bool ok = false;
            e.number = QString::fromUtf8(stored).replace(',', '.').toDouble(&ok);
            e.hasNumber = ok;
            e.step = c.step;
            e.decimals = c.decimals;
        }
        return e;
    };
    for (const Case& c : cases) {
        const QVector<Row> rows = CompareModel::compare({number("P", c, c.storedA, c.shownA)},
                                                        {number("P", c, c.storedB, c.shownB)});
        ASSERT_EQ(rows.size(), 1) << c.what;
        EXPECT_EQ(rows[0].differs, c.differs) << c.what;
        EXPECT_EQ(rows[0].valueA, QString::fromUtf8(c.shownA)) << c.what;
        EXPECT_EQ(rows[0].valueB, QString::fromUtf8(c.shownB)) << c.what;
    }
}

TEST(CompareModelTest, FilterOverCaptionAndNameAndTheDifferencesSwitch) {
    QVector<Entry> a = {entry("Nrmax1", 3, "1", "1"), entry("Nrnom1", 3, "2", "2"),
                        entry("TR_Ena1", 5, "0", "Выкл")};
    a[2].caption = QStringLiteral("Разрешение задатчика");
    QVector<Entry> b = a;
    b[0].stored = b[0].shown = QStringLiteral("9");
    b[2].stored = QStringLiteral("1");
    b[2].shown = QStringLiteral("Вкл");
    const QVector<Row> rows = CompareModel::compare(a, b);

    struct Case {
        const char* filter;
        bool onlyDifferences;
        QStringList names;
    };
    const Case cases[] = {
        {"", true, {"Nrmax1", "TR_Ena1"}},
        {"", false, {"Nrmax1", "Nrnom1", "TR_Ena1"}},
        {"nr", false, {"Nrmax1", "Nrnom1"}}, // name, any case
        {"nr", true, {"Nrmax1"}},
        {"задатчик", true, {"TR_Ena1"}}, // caption
        {"  ЗАДАТЧИК ", false, {"TR_Ena1"}},
        {"нет такого", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(namesOf(rows, CompareModel::visibleRows(rows, QString::fromUtf8(c.filter),
                                                          c.onlyDifferences)),
                  c.names)
            << c.filter << " " << c.onlyDifferences;
    }
}

// The table's headings follow the group's key; its caption is only shown. Two groups captioned
// alike are two headings, one group cut by an ungrouped row is two runs.
TEST(CompareModelTest, RunsAreCutWhereTheGroupKeyChanges) {
    auto row = [](const char* name, const char* groupKey, const char* caption) {
        Row r;
        r.name = QString::fromUtf8(name);
        r.groupKey = QString::fromUtf8(groupKey);
        r.group = QString::fromUtf8(caption);
        return r;
    };
    const QVector<Row> rows = {
        row("A1", "Set1", "Резерв"), row("A2", "Set1", "Резерв"), row("B1", "Set2", "Резерв"),
        row("Top", "", ""),          row("B2", "Set2", "Резерв"), row("C1", "Set3", "Другое"),
    };
    struct Case {
        const char* label;
        QVector<int> shown;
        QStringList keys;
        QVector<QVector<int>> members;
    };
    const Case cases[] = {
        {"all",
         {0, 1, 2, 3, 4, 5},
         {"Set1", "Set2", "", "Set2", "Set3"},
         {{0, 1}, {2}, {3}, {4}, {5}}},
        {"filtered", {1, 2, 4}, {"Set1", "Set2"}, {{1}, {2, 4}}},
        {"none", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const QVector<CompareModel::Run> runs = CompareModel::runs(rows, c.shown);
        QStringList keys;
        QVector<QVector<int>> members;
        for (const CompareModel::Run& run : runs) {
            keys << run.groupKey;
            members << run.rows;
        }
        EXPECT_EQ(keys, c.keys) << c.label;
        EXPECT_EQ(members, c.members) << c.label;
    }
}

TEST(CompareModelTest, CsvQuotesOnlyWhatNeedsIt) {
    QVector<Entry> a = {entry("P1", 4, "a;b", "a;b"), entry("P2", 4, "say \"hi\"", "say \"hi\""),
                        entry("P3", 4, "two\nlines", "two\nlines"), entry("P4", 3, "1.5", "1,5")};
    QVector<Entry> b = a;
    for (Entry& e : b)
        e.stored = e.shown = QStringLiteral("x");
    const QVector<Row> rows = CompareModel::compare(a, b);
    const QString csv = CompareModel::toCsv(rows, {0, 1, 2, 3});
    // The comma is the decimal separator of the locale the file is for, not a field
    // separator: it needs no quotes.
    const QStringList expected = {
        "Группа;Параметр;Имя;Единица;Значение A;Значение B",
        "Набор параметров 1;Параметр P1;P1;Гц;\"a;b\";x",
        "Набор параметров 1;Параметр P2;P2;Гц;\"say \"\"hi\"\"\";x",
        "Набор параметров 1;Параметр P3;P3;Гц;\"two\nlines\";x",
        "Набор параметров 1;Параметр P4;P4;Гц;1,5;x",
    };
    EXPECT_EQ(csv, expected.join("\r\n") + "\r\n");
    // Only the rows asked for are written.
    EXPECT_EQ(CompareModel::toCsv(rows, {3}), expected[0] + "\r\n" + expected[4] + "\r\n");
}

// ---- whole templates ----

QByteArray deliveredTemplate(const char* file) {
    QFile f(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/") + QLatin1String(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The template with some values changed, written to dir/name.
QString writeVariant(const QTemporaryDir& dir, const char* file, const QString& name,
                     const QList<QPair<QString, QString>>& values) {
    SchemaDocument doc;
    if (!doc.loadData(deliveredTemplate(file)))
        return QString();
    for (const auto& [element, value] : values)
        doc.setValue(element, value);
    const QString path = dir.filePath(name);
    return doc.write(path) ? path : QString();
}

class CompareSideTest : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(CompareSideTest, TwoTemplatesWithThreeEditsGiveThreeRowsInTreeOrderInTheChosenUnit) {
    for (const QLocale& locale :
         {QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::English)}) {
        QLocale::setDefault(locale);
        QTemporaryDir dir;
        // A shows speeds in Hz, B in rad/s: B's values are shown in A's unit, while the unit
        // row itself is one of the three differences.
        const QString pathA = writeVariant(dir, "def_VIO.stp", "a.xml", {{"Units_Nr", "1"}});
        const QString pathB =
            writeVariant(dir, "def_VIO.stp", "b.xml",
                         {{"Units_Nr", "2"}, {"Nrmax1", "100"}, {"AS_RegSpeed2", "1"}});
        ASSERT_FALSE(pathA.isEmpty());
        ASSERT_FALSE(pathB.isEmpty());

        CompareSide a;
        ASSERT_EQ(a.load(pathA, 0, -1, -1), CompareSide::Status::Ok);
        const DisplayUnits& units = a.editor()->displayUnits();
        ASSERT_EQ(units.speedIndex, 1);
        CompareSide b;
        ASSERT_EQ(b.load(pathB, a.schemaTypeCode(), units.speedIndex, units.angleIndex),
                  CompareSide::Status::Ok);

        const QVector<Row> rows = CompareModel::compare(a.entries(), b.entries());
        const QStringList names = differingNames(rows);
        ASSERT_EQ(names.size(), 3) << names.join(' ').toStdString();

        // Tree order: as the rows stand in A's parameter tree, not as the edits were made.
        const QList<ParameterRow*> treeRows =
            EditorViews::of(a.editor())->tree(TreeKind::Main)->rowsInOrder();
        QList<int> positions;
        for (const QString& name : names)
            positions << treeRows.indexOf(a.editor()->findRow(TreeKind::Main, name));
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
                  (QSet<QString>{"Units_Nr", "Nrmax1", "AS_RegSpeed2"}));

        for (const Row& row : rows) {
            if (!row.differs)
                continue;
            if (row.name == "Nrmax1") {
                // 100 rad/s in Hz at the row's one decimal, in the locale's form.
                const QString hz =
                    CellText::number(CellText::roundTo(100 * DisplayUnits::speedUnitFactor(1), 1));
                EXPECT_EQ(row.valueB, hz);
                EXPECT_EQ(row.unit, "Гц");
                EXPECT_EQ(row.group, "Набор параметров 1");
                EXPECT_FALSE(row.groupKey.isEmpty());
                // A is what A's own tree shows.
                EXPECT_EQ(row.valueA,
                          a.editor()->findRow(TreeKind::Main, "Nrmax1")->text(clnValue));
            } else if (row.name == "Units_Nr") {
                EXPECT_EQ(row.valueA, "Гц");
                EXPECT_EQ(row.valueB, "рад/с");
            } else if (row.name == "AS_RegSpeed2") {
                EXPECT_EQ(row.valueA, "Выкл");
                EXPECT_EQ(row.valueB, "Вкл");
            }
        }
    }
}

// The resolution a drive stores a parameter with comes from its register: a single word's
// scale, a pair's low word, a bit or an index register whole units, the SIO's speeds in fours.
TEST_F(CompareSideTest, TheStoredStepIsTheRegistersResolution) {
    RegisterMap map;
    ASSERT_TRUE(map.load(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/Com_Param_Table.xml")));
    struct Case {
        const char* name;
        int type;
        double step;
    };
    const Case cases[] = {
        {"RTr_TRtr3", 2, 0.001}, {"FFS_Level_PS2", 1, 0.1}, {"Zadanie", 4, 1.52587890625e-05},
        {"Nrnom1", 4, 0.03125},  {"Nrnom1", 1, 0.125},      {"NoSuchParameter", 4, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(CompareSide::storedStep(map, QString::fromLatin1(c.name), c.type), c.step)
            << c.name << " " << c.type;
    }
}

// Changes below the decimals the tree shows are differences when the drive keeps them, and
// only those rows differ.
TEST_F(CompareSideTest, ChangesTheDriveKeepsBelowTheShownDecimalsAreDifferences) {
    RegisterMap map;
    ASSERT_TRUE(map.load(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/Com_Param_Table.xml")));
    struct Case {
        const char* file;
        const char* name;
        const char* changed;
        const char* noise; // below the register's step: no difference
    };
    const Case cases[] = {
        {"def_VIC.stp", "RTr_TRtr3", "5.003", "5.0004"},
        {"def_SIO.stp", "FFS_Level_PS2", "120.3", "120.04"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString pathA = writeVariant(dir, c.file, "a.xml", {});
        const QString pathB = writeVariant(dir, c.file, "b.xml", {{c.name, c.changed}});
        const QString pathN = writeVariant(dir, c.file, "n.xml", {{c.name, c.noise}});
        CompareSide a;
        CompareSide b;
        CompareSide n;
        ASSERT_EQ(a.load(pathA, 0, -1, -1), CompareSide::Status::Ok) << c.file;
        ASSERT_EQ(b.load(pathB, 0, -1, -1), CompareSide::Status::Ok) << c.file;
        ASSERT_EQ(n.load(pathN, 0, -1, -1), CompareSide::Status::Ok) << c.file;
        for (CompareSide* side : {&a, &b, &n})
            side->setRegisterMap(&map);
        const QVector<Row> rows = CompareModel::compare(a.entries(), b.entries());
        EXPECT_EQ(differingNames(rows), QStringList{QString::fromLatin1(c.name)}) << c.file;
        EXPECT_TRUE(differingNames(CompareModel::compare(a.entries(), n.entries())).isEmpty())
            << c.file;
    }
}

TEST_F(CompareSideTest, AFileOfAnotherTypeOrADamagedOneIsNotCompared) {
    QTemporaryDir dir;
    const QString vic = writeVariant(dir, "def_VIC.stp", "vic.xml", {});
    CompareSide side;
    EXPECT_EQ(side.load(vic, 4, 0, 1), CompareSide::Status::OtherType);
    EXPECT_EQ(side.refusedType(), 2);
    EXPECT_EQ(side.editor(), nullptr);
    EXPECT_TRUE(side.entries().isEmpty());

    QFile broken(dir.filePath("broken.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(deliveredTemplate("def_VIO.stp").left(5000));
    broken.close();
    EXPECT_EQ(side.load(broken.fileName(), 4, 0, 1), CompareSide::Status::Damaged);
    EXPECT_EQ(side.load(dir.filePath("missing.xml"), 4, 0, 1), CompareSide::Status::Damaged);
    EXPECT_EQ(side.editor(), nullptr);
}

} // namespace
