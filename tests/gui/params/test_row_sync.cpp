// Bringing rows up to date from the document, and the monitor tree's refresh and format.
#include "support/schema_fixture.h"

#include "gui/params/param_tree.h"
#include "gui/params/row_style_delegate.h"
#include "params/row_content.h"
#include "params/tree_columns.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

SchemaFixture syncFixture() {
    SchemaFixture f;
    f.monitor = numberXml("MNr", "10", R"(Unit="об/мин" DecPl="2")") +
                QStringLiteral("<MState Type=\"5\" Items=\"Выкл;Вкл\">0</MState>\n"
                               "<MText Type=\"4\">a</MText>\n");
    f.main = numberXml("Speed", "104.72", R"(Unit="об/мин" DecPl="0")") +
             numberXml("Fsnom1", "50", R"(Unit="Гц" DecPl="1")") +
             numberXml("Plain", "2", R"(DecPl="1")") +
             QStringLiteral("<Text Type=\"4\">abc</Text>\n"
                            "<Flag Type=\"1\">0</Flag>\n"
                            "<Choice Type=\"2\" Items=\"x;y\">x</Choice>\n"
                            "<Index Type=\"5\" Items=\"A;B;C\">1</Index>\n"
                            "<Group Type=\"0\"/>\n"
                            "<Day Type=\"6\"></Day>\n"
                            "<NotARow>1</NotARow>\n");
    return f;
}

struct SyncCase {
    const char* label;
    const char* name;
    const char* newValue; // nullptr: the document is left as built
    bool changed;
    const char* shown;
};

class SyncRowTest : public ::testing::TestWithParam<SyncCase> {};

TEST_P(SyncRowTest, ChangedFlagAndCell) {
    const SyncCase& c = GetParam();
    LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    BuiltSchema s = buildSchema(syncFixture());
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    const QString name = QString::fromUtf8(c.name);
    if (c.newValue)
        s.doc->setValue(name, QString::fromUtf8(c.newValue));
    EXPECT_EQ(s.editor->syncRowFromXml(TreeKind::Main, name), c.changed);
    if (c.shown) {
        EXPECT_EQ(s.cell(name, clnValue), QString::fromUtf8(c.shown));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, SyncRowTest,
    ::testing::Values(SyncCase{"numberSame", "Speed", nullptr, false, "1000"},
                      SyncCase{"numberSameAfterRounding", "Speed", "104.7", false, "1000"},
                      SyncCase{"numberChanged", "Speed", "157.0796", true, "1500"},
                      SyncCase{"frequencyKeepsUnit", "Fsnom1", "60", true, "60"},
                      SyncCase{"plainSame", "Plain", "2", false, "2"},
                      SyncCase{"textSame", "Text", nullptr, false, "abc"},
                      SyncCase{"textChanged", "Text", "xyz", true, "xyz"},
                      SyncCase{"flagChanged", "Flag", "1", true, "1"},
                      SyncCase{"choiceSame", "Choice", "x", false, "x"},
                      SyncCase{"indexSame", "Index", "1", false, "B"},
                      SyncCase{"indexChanged", "Index", "2", true, "C"},
                      SyncCase{"group", "Group", nullptr, true, ""},
                      SyncCase{"noRow", "NotARow", nullptr, true, nullptr},
                      SyncCase{"unknownName", "Nothing", nullptr, true, nullptr},
                      SyncCase{"dateAlwaysTrue", "Day", "2024-03-05", true, nullptr},
                      SyncCase{"numberUnreadable", "Plain", "abc", true, "2"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RowSync, UsesTheRowsFactorCellWhenNotOne) {
    LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    BuiltSchema s = buildSchema(syncFixture());
    ASSERT_TRUE(s.ok);
    RowContent::setFactor(s.row("Plain"), 10);
    s.doc->setValue("Plain", "3");
    EXPECT_TRUE(s.editor->syncRowFromXml(TreeKind::Main, "Plain"));
    EXPECT_EQ(s.cell("Plain", clnValue), "30");
}

// The factor follows the kind of unit the row was made with, not the unit's text: a unit cell
// spelt otherwise (a translation, a caption fix) still converts, and a text that happens to
// read like a speed unit converts nothing.
TEST(RowSync, TheFactorFollowsTheUnitsKindNotItsText) {
    LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* name;
        const char* unitText;
        TreeKind kind;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"Speed", "rpm", TreeKind::Main, "157.0796", "1500"},
        {"Speed", "", TreeKind::Main, "157.0796", "1500"},
        {"MNr", "min-1", TreeKind::Monitor, "10", "95.49"},
        {"Plain", "об/мин", TreeKind::Main, "3", "3"},
        {"Fsnom1", "Hz", TreeKind::Main, "60", "60"},
    };
    for (const Case& c : cases) {
        BuiltSchema s = buildSchema(syncFixture());
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        const QString name = QString::fromLatin1(c.name);
        s.row(name, c.kind)->setText(clnUnit, QString::fromUtf8(c.unitText));
        s.doc->setValue(name, QString::fromLatin1(c.stored));
        s.editor->syncRowFromXml(c.kind, name);
        EXPECT_EQ(s.cell(name, clnValue, c.kind), QString::fromLatin1(c.shown))
            << c.name << " " << c.unitText;
    }
}

TEST(RowSync, MonitorRefreshSkipsHeadingAndShowsDisplayUnits) {
    LocaleScope locale{QLocale(QLocale::Russian)};
    BuiltSchema s = buildSchema(syncFixture());
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.cell("MNr", clnValue, TreeKind::Monitor), "95,49");
    // Monitoring stores values in stored units (rad/s); the row shows об/мин.
    s.doc->setNumber("MNr", 1234.567 * M_PI / 30.0);
    s.doc->setValue("MState", "1");
    s.doc->setValue("MText", "b");
    s.row("Monitor", TreeKind::Monitor)->setText(clnValue, "heading");
    s.editor->refreshMonitorValues();
    EXPECT_EQ(s.cell("MNr", clnValue, TreeKind::Monitor), "1234,57");
    EXPECT_EQ(s.cell("MState", clnValue, TreeKind::Monitor), "Вкл");
    EXPECT_EQ(s.cell("MState", clnRange, TreeKind::Monitor), "Вкл / Выкл");
    EXPECT_EQ(s.cell("MText", clnValue, TreeKind::Monitor), "b");
    EXPECT_EQ(s.cell("Monitor", clnValue, TreeKind::Monitor), "heading");
}

TEST(RowSync, MonitorNumberFormat) {
    LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* cell;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {{"1.5", 2, " 1.5"}, {"-1.5", 2, "-1.5"}, {"2.123456", -1, " 2.12346"},
                          {"0", 3, " 0"},     {"text", 2, "text"}, {"2.5", 0, " 2"}};
    for (const Case& c : cases)
        EXPECT_EQ(RowStyleDelegate::monitorNumberText(c.cell, c.decimals), c.shown) << c.cell;
}

TEST(RowSync, RefreshMainTreeSyncsEveryRow) {
    LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    BuiltSchema s = buildSchema(syncFixture());
    ASSERT_TRUE(s.ok);
    s.doc->setValue("Speed", "157.0796");
    s.doc->setValue("Text", "new");
    s.doc->setValue("Index", "0");
    s.editor->refreshMainTree();
    EXPECT_EQ(s.cell("Speed", clnValue), "1500");
    EXPECT_EQ(s.cell("Text", clnValue), "new");
    EXPECT_EQ(s.cell("Index", clnValue), "A");
}

} // namespace
