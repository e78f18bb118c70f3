// Making rows from elements: display units, rounding, range texts, choices, placement.
#include "gui/params/editor_views.h"
#include "support/schema_fixture.h"

#include "gui/params/param_tree.h"
#include "params/tree_columns.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct UnitCase {
    const char* label;
    int unitsNr;
    int unitsAr;
    const char* unit;    // Unit attribute
    const char* element; // element name
    const char* stored;
    const char* decPl;
    const char* shownValue;
    const char* shownUnit;
};

class RowValueTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(RowValueTest, ShowsStoredValueInDisplayUnit) {
    const UnitCase& c = GetParam();
    LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    SchemaFixture f;
    f.unitsNr = c.unitsNr;
    f.unitsAr = c.unitsAr;
    f.main = numberXml(QString::fromUtf8(c.element), QString::fromUtf8(c.stored),
                       QStringLiteral("Unit=\"%1\" DecPl=\"%2\"")
                           .arg(QString::fromUtf8(c.unit), QString::fromUtf8(c.decPl)));
    const BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    const QString name = QString::fromUtf8(c.element);
    EXPECT_EQ(s.cell(name, clnValue).toStdString(), c.shownValue);
    EXPECT_EQ(s.cell(name, clnUnit).toStdString(), c.shownUnit);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, RowValueTest,
    ::testing::Values(UnitCase{"rpm", 0, 1, "об/мин", "Nrnom1", "104.72", "0", "1000", "об/мин"},
                      UnitCase{"hertz", 1, 1, "об/мин", "Nrnom1", "104.72", "0", "17", "Гц"},
                      UnitCase{"radps", 2, 1, "об/мин", "Nrnom1", "104.72", "0", "105", "рад/с"},
                      UnitCase{"storedHzShownRpm", 0, 1, "Гц", "Nrmax1", "10", "1", "95.5",
                               "об/мин"},
                      UnitCase{"fsnomKeepsHz", 0, 1, "Гц", "Fsnom1", "50", "1", "50", "Гц"},
                      UnitCase{"fsnomKeepsHzRad", 2, 1, "Гц", "Fsnom1", "50", "1", "50", "Гц"},
                      UnitCase{"fpwmKeeps", 0, 1, "Гц", "Fpwm", "4000", "0", "4000", "Гц"},
                      UnitCase{"angleRadians", 0, 0, "гр", "Angle1", "180", "2", "3.14", "рад"},
                      UnitCase{"angleDegrees", 0, 1, "рад", "Angle1", "180", "2", "180", "гр"},
                      UnitCase{"halfDownToEven", 0, 1, "В", "U1", "2.5", "0", "2", "В"},
                      UnitCase{"halfUpToEven", 0, 1, "В", "U1", "3.5", "0", "4", "В"},
                      UnitCase{"halfAtDecimals", 0, 1, "В", "U1", "0.125", "2", "0.12", "В"},
                      UnitCase{"negativeHalf", 0, 1, "В", "U1", "-2.5", "0", "-2", "В"},
                      UnitCase{"noUnit", 0, 1, "", "K1", "1.5", "1", "1.5", ""}),
    [](const auto& info) { return std::string(info.param.label); });

struct RangeCase {
    const char* label;
    QLocale::Language language;
    const char* attributes;
    const char* range;
    const char* shownDefault;
};

class RangeTextTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTextTest, RangeAndDefaultInLocale) {
    const RangeCase& c = GetParam();
    LocaleScope locale{QLocale(c.language)};
    SchemaFixture f;
    f.main = numberXml(QStringLiteral("P1"), QStringLiteral("1"), QString::fromUtf8(c.attributes));
    const BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(s.cell(QStringLiteral("P1"), clnRange).toStdString(), c.range);
    EXPECT_EQ(s.cell(QStringLiteral("P1"), clnDefault).toStdString(), c.shownDefault);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RangeTextTest,
    ::testing::Values(
        RangeCase{"commaLocaleStep", QLocale::Russian, R"(Min="0" Max="100" DecPl="2")",
                  "0 .. 100 , шаг 0,01", ""},
        RangeCase{"pointLocaleStep", QLocale::English, R"(Min="0" Max="100" DecPl="2")",
                  "0 .. 100 , шаг 0.01", ""},
        RangeCase{"dimenAsStored", QLocale::Russian,
                  R"(Min="-1,5" Max="2.25" DecPl="2" Dimen="0,5")", "-1,5 .. 2,25 , шаг 0,5", ""},
        RangeCase{"noStepAtZeroDecimals", QLocale::English, R"(Min="1" Max="9" DecPl="0")",
                  "1 .. 9", ""},
        RangeCase{"fiveDecimalsNoExponent", QLocale::English,
                  R"(Min="0" Max="1" DecPl="5" Def="0.5")", "0 .. 1 , шаг 0.00001", "0.5"},
        RangeCase{"onlyMinNoRange", QLocale::English, R"(Min="0" DecPl="1" Def="2")", "", "2"},
        RangeCase{"speedRangeAndDefault", QLocale::English,
                  R"(Unit="рад/с" Min="0" Max="314.159265" DecPl="0" Def="157.0796")", "0 .. 3000",
                  "1500"},
        RangeCase{"defaultNotANumberStays", QLocale::English, R"(DecPl="1" Def="abc")", "", "abc"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TreeRows, ChoiceRowsAndCaptions) {
    SchemaFixture f;
    f.main = QStringLiteral("<OnOff Type=\"5\" Items=\"Выкл;Вкл\" Name=\"Вкл/выкл\">1</OnOff>\n"
                            "<Mode Type=\"5\" Items=\"A;B;C\">2</Mode>\n"
                            "<Text2 Type=\"2\" Items=\"x;y\" Descr=\"Описание\">y</Text2>\n"
                            "<Flag Type=\"1\">1</Flag>\n");
    const BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(s.cell("OnOff", clnValue), "Вкл");
    EXPECT_EQ(s.cell("OnOff", clnRange), "Вкл / Выкл");
    EXPECT_EQ(s.cell("OnOff", clnItems), "Выкл;Вкл");
    EXPECT_EQ(s.cell("OnOff", clnName), "Вкл/выкл");
    EXPECT_EQ(s.cell("OnOff", clnDescription), "Вкл/выкл"); // caption stands in
    EXPECT_EQ(s.cell("Mode", clnValue), "C");
    EXPECT_EQ(s.cell("Mode", clnRange), "");
    EXPECT_EQ(s.cell("Mode", clnName), "Mode"); // element name stands in
    EXPECT_EQ(s.cell("Text2", clnItems), "x\ny\n");
    EXPECT_EQ(s.cell("Text2", clnValue), "y");
    EXPECT_EQ(s.cell("Text2", clnDescription), "Описание");
    EXPECT_EQ(s.cell("Flag", clnValue), "1");
    EXPECT_EQ(s.cell("Flag", clnEdited), "0");
}

TEST(TreeRows, PlacementFirstRuleWins) {
    SchemaFixture f;
    f.main =
        QStringLiteral("<G1 Type=\"0\"/>\n"
                       "<G2 Type=\"0\" Parent=\"G1\"/>\n"
                       "<A Type=\"4\" Parent=\"G2\">a</A>\n"
                       "<B Type=\"4\" Prev=\"A\">b</B>\n" // last child of A's parent G2
                       "<C Type=\"4\" Next=\"A\">c</C>\n" // before A
                       "<D Type=\"4\" Parent=\"G1\" Next=\"A\">d</D>\n" // Parent wins
                       "<E Type=\"4\" Prev=\"G1\">e</E>\n" // G1 is top level: E goes to the top
                       "<NoType>x</NoType>\n");
    const BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    ParameterRow* g2 = s.row("G2");
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(g2->parent(), s.row("G1"));
    ASSERT_EQ(g2->childCount(), 3);
    EXPECT_EQ(g2->child(0)->text(clnXMLName), "C");
    EXPECT_EQ(g2->child(1)->text(clnXMLName), "A");
    EXPECT_EQ(g2->child(2)->text(clnXMLName), "B");
    EXPECT_EQ(s.row("D")->parent(), s.row("G1"));
    EXPECT_EQ(s.row("E")->parent(), nullptr);
    EXPECT_EQ(s.row("NoType"), nullptr);
    const ParameterTreeModel* tree = s.editor->rows(TreeKind::Main);
    // Params, G1, E at the top level, in document order.
    ASSERT_EQ(tree->topLevelCount(), 3);
    EXPECT_EQ(tree->topLevelRow(2)->text(clnXMLName), "E");
    EXPECT_EQ(tree->rowCount(), 8);
}

TEST(TreeRows, MonitorTreeHoldsItsSectionOnly) {
    SchemaFixture f;
    f.monitor = numberXml("Nr", "10", R"(Unit="об/мин" DecPl="1")") +
                QStringLiteral("<Status Type=\"4\">ok</Status>\n");
    f.main = numberXml("P1", "1", R"(DecPl="0")");
    const BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_NE(s.row("Monitor", TreeKind::Monitor), nullptr);
    EXPECT_NE(s.row("Nr", TreeKind::Monitor), nullptr);
    EXPECT_EQ(s.row("P1", TreeKind::Monitor), nullptr);
    EXPECT_EQ(s.row("Nr", TreeKind::Main), nullptr);
    EXPECT_EQ(s.cell("Nr", clnValue, TreeKind::Monitor), "95.5");
}

TEST(TreeRows, ColumnsCaptionsAndVisibility) {
    SchemaFixture f;
    const BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok);
    const QStringList captions = {"Type",
                                  "Параметр",
                                  "Значение",
                                  "Единицы",
                                  "Диапазон значений",
                                  "По умолчанию",
                                  "Изменен",
                                  "Items",
                                  "",
                                  "Описание",
                                  "",
                                  ""};
    EXPECT_EQ(ParamTree::columnCaptions(), captions);
    ParamTree* main = EditorViews::of(s.editor.get())->tree(TreeKind::Main);
    ParamTree* monitor = EditorViews::of(s.editor.get())->tree(TreeKind::Monitor);
    EXPECT_EQ(main->objectName(), "MainTreeList");
    EXPECT_EQ(monitor->objectName(), "MonitorTreeList");
    const bool mainShown[] = {false, true,  true,  true, true,  true,
                              true,  false, false, true, false, false};
    const bool monitorShown[] = {false, true,  true,  true,  false, false,
                                 false, false, false, false, false, false};
    for (int c = 0; c < TreeColumnCount; ++c) {
        EXPECT_EQ(!main->isColumnHidden(c), mainShown[c]) << "main column " << c;
        EXPECT_EQ(!monitor->isColumnHidden(c), monitorShown[c]) << "monitor column " << c;
    }
}

struct BadCase {
    const char* label;
    const char* main;
};

class BadTemplateTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTemplateTest, FailsCleanlyWithNothingBuilt) {
    SchemaFixture f;
    f.monitor = numberXml("Nr", "1", R"(DecPl="0")");
    f.main = QStringLiteral("<G Type=\"0\"/>\n<Ok Type=\"4\" Parent=\"G\">x</Ok>\n") +
             QString::fromUtf8(GetParam().main);
    const BuiltSchema s = buildSchema(f);
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_EQ(s.editor->rows(TreeKind::Main)->topLevelCount(), 0);
    EXPECT_EQ(s.editor->rows(TreeKind::Monitor)->topLevelCount(), 0);
    EXPECT_EQ(s.row("Ok"), nullptr);
    EXPECT_EQ(s.row("Nr", TreeKind::Monitor), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, BadTemplateTest,
    ::testing::Values(BadCase{"notANumber", R"(<P Type="3" DecPl="1">abc</P>)"},
                      BadCase{"noDecPl", R"(<P Type="3">1</P>)"},
                      BadCase{"decPlNotInteger", R"(<P Type="3" DecPl="x">1</P>)"},
                      BadCase{"missingParent", R"(<P Type="4" Parent="Nowhere">1</P>)"},
                      BadCase{"missingPrev", R"(<P Type="4" Prev="Nowhere">1</P>)"},
                      BadCase{"missingNext", R"(<P Type="4" Next="Nowhere">1</P>)"},
                      BadCase{"groupAfterMember", R"(<P Type="4" Parent="Later">1</P>
                                                     <Later Type="0"/>)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TreeRows, MissingSectionMarkersFailTheBuild) {
    for (const char* marker : {"<Init/>", "<HardRelease>1.0</HardRelease>"}) {
        SchemaFixture f;
        QByteArray xml = f.xml();
        xml.replace(marker, "");
        const BuiltSchema s = buildSchemaFromXml(xml, SchemaType::Vic);
        EXPECT_FALSE(s.ok) << marker;
        EXPECT_EQ(s.editor->rows(TreeKind::Main)->topLevelCount(), 0) << marker;
    }
}

TEST(TreeRows, HashFollowsTheTree) {
    SchemaFixture f;
    f.main = QStringLiteral("<G Type=\"0\"/>\n<A Type=\"4\" Parent=\"G\">a</A>\n");
    const BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok);
    ParameterTreeModel* rows = s.editor->rows(TreeKind::Main);
    ParameterRow* g = s.row("G");
    ASSERT_NE(g, nullptr);
    // A row placed later is found by its name, and its index is where it stands.
    auto made = std::make_unique<ParameterRow>();
    RowRecord record;
    record.name = QStringLiteral("Z");
    record.type = ValueType::Text;
    made->setRecord(record);
    ParameterRow* added = rows->insertRow(g, 0, std::move(made));
    EXPECT_EQ(s.row("Z"), added);
    EXPECT_EQ(rows->rowAt(rows->indexOf(added, clnValue)), added);
    EXPECT_EQ(g->child(1), s.row("A"));
    EXPECT_EQ(s.row("A")->position(), 1);
    // A rebuild starts from an empty index.
    ASSERT_TRUE(s.editor->build());
    EXPECT_EQ(s.row("Z"), nullptr);
    EXPECT_NE(s.row("A"), nullptr);
}

} // namespace
