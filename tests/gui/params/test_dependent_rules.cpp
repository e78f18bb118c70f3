// Selector families: captions, units and display factors of the dependent rows; the
// reference rules.
#include "support/rules_fixture.h"

#include "gui/params/param_tree.h"
#include "params/row_content.h"
#include "params/tree_columns.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

const double rpm = 30.0 / M_PI;

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        build(rulesFixture());
    }
    void build(const SchemaFixture& f) {
        s = buildSchema(f);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
    }
    bool choose(const QString& selector, const QString& text) {
        return s.editor->commitValue(TreeKind::Main, selector, CommitFrom::User, text);
    }
    double factor(const QString& name) const { return RowContent::factor(s.row(name)); }

    BuiltSchema s;
};

struct InputCase {
    const char* label;
    const char* selector;
    const char* text;
    const char* upper;
    const char* lower;
    const char* unit;
    double factor;
};

class AnalogInputTest : public RulesTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(AnalogInputTest, BoundRowsFollowTheSelector) {
    const InputCase& c = GetParam();
    ASSERT_TRUE(choose(c.selector, c.text));
    const QString x = QString::fromUtf8(c.selector).mid(8); // after "Control_"
    const QString up = "AIN_" + x + "_OP_UP";
    const QString down = "AIN_" + x + "_OP_DOWN";
    EXPECT_EQ(s.cell(up, clnName), QString::fromUtf8(c.upper));
    EXPECT_EQ(s.cell(down, clnName), QString::fromUtf8(c.lower));
    EXPECT_EQ(s.cell(up, clnUnit), QString::fromUtf8(c.unit));
    EXPECT_EQ(s.cell(down, clnUnit), QString::fromUtf8(c.unit));
    EXPECT_DOUBLE_EQ(factor(up), c.factor);
    EXPECT_DOUBLE_EQ(factor(down), c.factor);
    // The shown numbers wait for the next update of the row.
    EXPECT_EQ(s.cell(up, clnValue), "10");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, AnalogInputTest,
    ::testing::Values(
        InputCase{"speed", "Control_VIN1", "Nr+", "В.гран. Nr max", "Н.гран. Nr max", "об/мин",
                  rpm},
        InputCase{"torque", "Control_CIN2", "M+", "В.гран. M max", "Н.гран. M max", "Н·м", 1.0},
        InputCase{"angle", "Control_VIN2", "Ar+", "В.гран. Ar max", "Н.гран. Ar max", "гр", 360},
        InputCase{"tpCurrent", "Control_CIN1", "ТП+", "В.гран. ТП max", "Н.гран. ТП max", "%",
                  655.36},
        InputCase{"tpVoltageKeepsCaption", "Control_VIN1", "ТП+", "В.гран. Nr max",
                  "Н.гран. Nr max", "%", 655.36},
        InputCase{"ratioCurrent", "Control_CIN2", "Ar*", "В.гран. K max", "Н.гран. K max", "", 256},
        InputCase{"limitCurrent", "Control_CIN1", "Iогр", "В.гран. Iогр max", "Н.гран. Iогр max",
                  "%", 25600},
        InputCase{"unknownKeepsPresentation", "Control_CIN1", "Другое", "В.гран. Nr max",
                  "Н.гран. Nr max", "об/мин", 1.0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RulesTest, AfterBuildEveryInputShowsItsSelection) {
    // All selectors start at "###".
    EXPECT_EQ(s.cell("AIN_VIN2_OP_DOWN", clnName), "Н.гран. Nr max");
    EXPECT_EQ(s.cell("AIN_CIN2_OP_UP", clnUnit), "об/мин");
    EXPECT_DOUBLE_EQ(factor("AIN_CIN1_OP_UP"), rpm);
}

TEST_F(RulesTest, ReferenceSteps) {
    struct Case {
        const char* text;
        const char* caption3;
        const char* unit;
        double factor;
    };
    const Case cases[] = {{"Nr+", "Ст3Nr", "об/мин", rpm}, {"M+", "Ст3M", "Н·м", 1.0},
                          {"Ar+", "Ст3Ar", "гр", 360},     {"ТП-", "Ст3ТП", "%", 655.36},
                          {"M*", "Ст3К", "", 256},         {"Другое", "Ст3К", "", 256}};
    for (const Case& c : cases) {
        ASSERT_TRUE(choose("Control_Step", c.text));
        EXPECT_EQ(s.cell("Step3Nr", clnName), QString::fromUtf8(c.caption3)) << c.text;
        EXPECT_EQ(s.cell("Step3Nr", clnUnit), QString::fromUtf8(c.unit)) << c.text;
        EXPECT_DOUBLE_EQ(factor("Step7Nr"), c.factor) << c.text;
    }
    EXPECT_EQ(s.cell("Step0Nr", clnName), "Ст0К");
}

TEST_F(RulesTest, AccelerationLimits) {
    ASSERT_TRUE(choose("Control_Accel", "ТП+"));
    EXPECT_EQ(s.cell("DP_OgrNr_UP", clnName), "Положительное ОгрТП");
    EXPECT_EQ(s.cell("DP_OgrNr_DOWN", clnName), "Отрицательное ОгрТП");
    EXPECT_EQ(s.cell("DP_OgrNr_UP", clnUnit), "%");
    EXPECT_DOUBLE_EQ(factor("DP_OgrNr_DOWN"), 655.36);
    ASSERT_TRUE(choose("Control_Accel", "M+"));
    EXPECT_EQ(s.cell("DP_OgrNr_UP", clnName), "Положительное ОгрМ");
    EXPECT_EQ(s.cell("DP_OgrNr_UP", clnUnit), "Н·м");
    ASSERT_TRUE(choose("Control_Accel", "Другое"));
    EXPECT_EQ(s.cell("DP_OgrNr_UP", clnName), "Положительное ОгрМ");
    EXPECT_DOUBLE_EQ(factor("DP_OgrNr_UP"), 1.0);
}

struct OutputCase {
    const char* label;
    const char* text;
    const char* unit;
    double factor;
};

class AnalogOutputTest : public RulesTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(AnalogOutputTest, UnitFactorAndValue) {
    const OutputCase& c = GetParam();
    ASSERT_TRUE(choose("AOUT_DAC2", c.text));
    EXPECT_EQ(s.cell("AOUT_KDAC2", clnUnit), QString::fromUtf8(c.unit));
    EXPECT_NEAR(factor("AOUT_KDAC2"), c.factor, 1e-12);
    EXPECT_NEAR(s.cell("AOUT_KDAC2", clnValue).toDouble(), std::round(4 * c.factor * 100) / 100,
                1e-9);
    // The commit stores with the output factor.
    ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, "AOUT_KDAC2", CommitFrom::User, "8"));
    EXPECT_NEAR(s.number("AOUT_KDAC2"), 8 / c.factor, 1e-9);
    // The other output is not touched.
    EXPECT_EQ(s.cell("AOUT_KDAC1", clnUnit), "ед");
}

// VIC, power size 4, speed reference in "об/мин", angle unit "гр".
INSTANTIATE_TEST_SUITE_P(
    Outputs, AnalogOutputTest,
    ::testing::Values(
        OutputCase{"current", "|Is|", "А", 0.2}, OutputCase{"iq", "Iq", "А", 0.2},
        OutputCase{"reference", "Задание", "об/мин", 7.5}, OutputCase{"tp", "ТП", "%", 2500},
        OutputCase{"rampSpeed", "Выход ЗИ", "об/мин", 7.5},
        OutputCase{"speed", "Nr", "об/мин", 7.5}, OutputCase{"torque", "M", "Н·м", 1.0},
        OutputCase{"udc", "Udc", "В", 2}, OutputCase{"regulatorIq", "Выход РIq", "В", 12500},
        OutputCase{"speedRegulator", "Выход РС", "А", 0.32}, OutputCase{"angle", "Ar", "гр", 9000},
        OutputCase{"flux", "|Psi_r|", "Вб", 50}, OutputCase{"power", "P", "кВт", 2500},
        OutputCase{"frequency", "Fs", "Гц ", 25000},
        OutputCase{"temperature", "dt°DL", "гр. С", 1000},
        OutputCase{"otherKeeps", "Другое", "ед", 1.0}),
    [](const auto& info) { return std::string(info.param.label); });

class PulseOutputTest : public RulesTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(PulseOutputTest, UnitAndFactor) {
    const OutputCase& c = GetParam();
    ASSERT_TRUE(choose("IMPOUT_PO1", c.text));
    EXPECT_EQ(s.cell("IMPOUT_KPO1", clnUnit), QString::fromUtf8(c.unit));
    EXPECT_NEAR(factor("IMPOUT_KPO1"), c.factor, 1e-12);
    ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, "IMPOUT_KPO1", CommitFrom::User, "3"));
    EXPECT_NEAR(s.number("IMPOUT_KPO1"), 3 / c.factor, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Outputs, PulseOutputTest,
                         ::testing::Values(OutputCase{"reference", "|Задание|", "об/мин", 300},
                                           OutputCase{"tp", "|ТП|", "%", 10},
                                           OutputCase{"speed", "|Nr|", "об/мин", 300},
                                           OutputCase{"torque", "|M|", "Н·м", 1},
                                           OutputCase{"current", "|Id|", "А", 1},
                                           OutputCase{"voltage", "|Us|", "В", 10},
                                           OutputCase{"angleDegrees", "Ar", "гр", 36000},
                                           OutputCase{"flux", "|Psi_r|", "Вб", 100},
                                           OutputCase{"power", "|P|", "кВт", 1},
                                           OutputCase{"frequency", "|Fs|", "Гц", 10}),
                         [](const auto& info) { return std::string(info.param.label); });

// Whether a dependent row's unit is a speed or an angle (which decides the factor it is
// re-shown with) follows where the rule takes the unit from, never how the unit reads: the
// frequency's fixed "Гц" is no speed unit though the speed unit "Гц" reads the same.
TEST_F(RulesTest, DependentUnitKindFollowsTheRuleNotTheUnitText) {
    struct Case {
        const char* selector;
        const char* text;
        const char* dependent;
        std::optional<UnitKind> kind;
    };
    const Case cases[] = {
        {"IMPOUT_PO1", "|Fs|", "IMPOUT_KPO1", std::nullopt},
        {"IMPOUT_PO1", "|Nr|", "IMPOUT_KPO1", UnitKind::Speed},
        {"IMPOUT_PO1", "Ar", "IMPOUT_KPO1", UnitKind::Angle},
        {"IMPOUT_PO1", "|M|", "IMPOUT_KPO1", std::nullopt},
        {"IMPOUT_PO1", "|Задание|", "IMPOUT_KPO1", UnitKind::Speed},
        {"AOUT_DAC1", "Fs", "AOUT_KDAC1", std::nullopt},
        {"AOUT_DAC1", "Nr", "AOUT_KDAC1", UnitKind::Speed},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(choose(c.selector, QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(RowContent::unitKind(s.row(c.dependent)), c.kind) << c.text;
    }
    // The speed unit "Гц" itself is a speed.
    ASSERT_TRUE(choose("Units_Nr", "Гц"));
    ASSERT_TRUE(choose("IMPOUT_PO1", "|Nr|"));
    EXPECT_EQ(s.cell("IMPOUT_KPO1", clnUnit), "Гц");
    EXPECT_EQ(RowContent::unitKind(s.row("IMPOUT_KPO1")), UnitKind::Speed);
}

TEST_F(RulesTest, OutputTablesBySchemaTypeAndPowerSize) {
    struct Case {
        int type;
        int size;
        const char* selector;
        const char* text;
        const char* dependent;
        double factor;
    };
    const Case cases[] = {
        {3, 2, "AOUT_DAC1", "|Is|", "AOUT_KDAC1", 0.05}, // VSC current table
        {3, 3, "AOUT_DAC1", "Выход РС", "AOUT_KDAC1", 0.32},
        {2, 9, "AOUT_DAC1", "M", "AOUT_KDAC1", 5},
        {1, 4, "AOUT_DAC1", "Задание", "AOUT_KDAC1", 7.5}, // SIO: 7.5 everywhere
        {4, 8, "IMPOUT_PO2", "|M|", "IMPOUT_KPO2", 5},
        {3, 8, "IMPOUT_PO2", "|M|", "IMPOUT_KPO2", 1},
        {1, 4, "IMPOUT_PO2", "|Задание|", "IMPOUT_KPO2", 300},
    };
    for (const Case& c : cases) {
        build(rulesFixture(SchemaTypes::fromCode(c.type), c.size));
        ASSERT_TRUE(choose(c.selector, c.text));
        EXPECT_DOUBLE_EQ(factor(c.dependent), c.factor) << c.type << " " << c.text;
    }
}

TEST_F(RulesTest, PulseAngleInRadians) {
    SchemaFixture f = rulesFixture();
    f.unitsAr = 0;
    build(f);
    ASSERT_TRUE(choose("IMPOUT_PO2", "Ar"));
    EXPECT_EQ(s.cell("IMPOUT_KPO2", clnUnit), "рад");
    EXPECT_DOUBLE_EQ(factor("IMPOUT_KPO2"), 2 * M_PI / 100);
}

struct ComparatorCase {
    const char* label;
    const char* text;
    const char* evalItems;
    const char* evalValue;
    const char* unit;
    double factor;
    const char* level; // shown level (stored 10)
    const char* hyst;  // shown hysteresis (stored 2)
    const char* levelDefault;
};

class ComparatorTest : public RulesTest, public ::testing::WithParamInterface<ComparatorCase> {};

TEST_P(ComparatorTest, LevelHysteresisAndEvaluation) {
    const ComparatorCase& c = GetParam();
    ASSERT_TRUE(choose("FUNC2_Val", c.text));
    EXPECT_EQ(s.cell("FUNC2_Eval", clnItems), QString::fromUtf8(c.evalItems));
    EXPECT_EQ(s.cell("FUNC2_Eval", clnValue), QString::fromUtf8(c.evalValue));
    EXPECT_EQ(s.value("FUNC2_Eval"), QString::fromUtf8(c.evalValue));
    EXPECT_EQ(s.cell("FUNC2_Level", clnUnit), QString::fromUtf8(c.unit));
    EXPECT_EQ(s.cell("FUNC2_Hyst", clnUnit), QString::fromUtf8(c.unit));
    EXPECT_NEAR(factor("FUNC2_Level"), c.factor, 1e-9);
    EXPECT_NEAR(factor("FUNC2_Hyst"), c.factor, 1e-9);
    EXPECT_EQ(s.cell("FUNC2_Level", clnValue), QString::fromUtf8(c.level));
    EXPECT_EQ(s.cell("FUNC2_Hyst", clnValue), QString::fromUtf8(c.hyst));
    EXPECT_EQ(s.cell("FUNC2_Level", clnDefault), QString::fromUtf8(c.levelDefault));
    ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, "FUNC2_Hyst", CommitFrom::User, "1"));
    EXPECT_NEAR(s.number("FUNC2_Hyst"), 1 / c.factor, 1e-12);
    EXPECT_EQ(s.cell("FUNC1_Level", clnUnit), ""); // other comparators untouched
}

// Isnom1 20, Usnom1 380, power size 4, "об/мин", "гр", speed reference.
INSTANTIATE_TEST_SUITE_P(
    Comparators, ComparatorTest,
    ::testing::Values(
        ComparatorCase{"tp", "ТП", "sign\nabs\n", "sign", "%", 655.36, "10", "2", "5"},
        ComparatorCase{"speed", "Nr", "sign\nabs\n", "sign", "об/мин", rpm, "95.49", "19.1",
                       "47.75"},
        ComparatorCase{"current", "Is", "abs\n", "abs", "A", 6553.6, "2", "0.4", "1"},
        ComparatorCase{"torque", "M", "sign\nabs\n", "sign", "Н·м", 6553.6, "2", "0.4", "1"},
        ComparatorCase{"iq", "Iq", "sign\nabs\n", "sign", "A", 256, "2", "0.4", "1"},
        ComparatorCase{"angle", "Ar", "abs\n", "abs", "гр", 360, "36", "7.2", "18"},
        ComparatorCase{"voltage", "Us", "abs\n", "abs", "В", 1254.1334966319657, "38", "7.6", "19"},
        ComparatorCase{"reference", "D", "sign\n", "sign", "об/мин", rpm, "10", "2", "5"},
        ComparatorCase{"power", "P", "abs\n", "abs", "кВт", 6553.6, "10", "2", "5"},
        ComparatorCase{"frequency", "Fs", "abs\n", "abs", "Гц ", 2048, "10", "2", "5"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RulesTest, ComparatorCurrentSetsEvaluationDefault) {
    ASSERT_TRUE(choose("FUNC3_Val", "Is"));
    EXPECT_EQ(s.cell("FUNC3_Eval", clnDefault), "abs");
    ASSERT_TRUE(choose("FUNC4_Val", "P"));
    EXPECT_EQ(s.cell("FUNC4_Eval", clnDefault), "sign");
}

// Speed settings are shown in the speed unit at their own decimals like any other number;
// the document keeps every digit.
TEST_F(RulesTest, SpeedValuedSettingsShownAtTheirDecimals) {
    EXPECT_EQ(s.cell("TR_UPmax2", clnValue), "95");
    EXPECT_EQ(s.cell("ZI_Nr_2zone4", clnValue), "10");
    ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, "TR_UPmax2", CommitFrom::User, "1500"));
    EXPECT_NEAR(s.number("TR_UPmax2"), 1500 / rpm, 1e-9);
    s.doc->setNumber(QStringLiteral("TR_UPmax2"), 1500.0002808092 / rpm);
    s.editor->refreshMainTree();
    EXPECT_EQ(s.cell("TR_UPmax2", clnValue), "1500");
    EXPECT_NEAR(s.number("TR_UPmax2"), 1500.0002808092 / rpm, 1e-12);
}

struct ReferenceCase {
    const char* label;
    int type;
    const char* trEna;
    const char* trIn;
    const char* rsEna;
    int unitsNr;
    int unitsAr;
    const char* unit;
    double factor;
    double maximum;
    int tick;
};

class ReferenceRulesTest : public RulesTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceRulesTest, UnitFactorAndLimits) {
    const ReferenceCase& c = GetParam();
    SchemaFixture f = rulesFixture(SchemaTypes::fromCode(c.type));
    f.unitsNr = c.unitsNr;
    f.unitsAr = c.unitsAr;
    QByteArray xml = f.xml();
    xml.replace("<TR_Ena1 Type=\"5\" Items=\"Выкл;Вкл\">0",
                QByteArray("<TR_Ena1 Type=\"5\" Items=\"Выкл;Вкл\">") + c.trEna);
    xml.replace("<TR_In1 Type=\"5\" Items=\"%;Угол\">0",
                QByteArray("<TR_In1 Type=\"5\" Items=\"%;Угол\">") + c.trIn);
    xml.replace("<RS_Ena1 Type=\"5\" Items=\"Выкл;Вкл\">1",
                QByteArray("<RS_Ena1 Type=\"5\" Items=\"Выкл;Вкл\">") + c.rsEna);
    s = buildSchemaFromXml(xml, SchemaTypes::fromCode(c.type));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    const ReferenceState& r = s.editor->referenceState();
    EXPECT_EQ(r.unit, QString::fromUtf8(c.unit));
    EXPECT_NEAR(r.factor, c.factor, 1e-12);
    EXPECT_EQ(r.maximum, c.maximum);
    EXPECT_EQ(r.minimum, -c.maximum);
    EXPECT_EQ(r.sliderMaximum, static_cast<int>(c.maximum));
    EXPECT_EQ(r.sliderTick, c.tick);
}

INSTANTIATE_TEST_SUITE_P(
    Reference, ReferenceRulesTest,
    ::testing::Values(
        ReferenceCase{"angleDegrees", 2, "1", "1", "1", 0, 1, "гр", 360, 180, 36},
        ReferenceCase{"angleRadians", 2, "1", "1", "1", 0, 0, "рад", 2 * M_PI, 3, 1},
        ReferenceCase{"percent", 2, "1", "0", "1", 0, 1, "%", 47.7464829275686, 100, 20},
        ReferenceCase{"sioFromFsmax", 1, "0", "0", "0", 0, 1, "об/мин", rpm, 1500, 300},
        ReferenceCase{"torqueKeepsMaximum", 2, "0", "0", "0", 0, 1, "Н·м", 1.0, 0, 1},
        ReferenceCase{"speedFromNrmax", 2, "0", "0", "1", 0, 1, "об/мин", rpm, 1500, 300},
        ReferenceCase{"speedInHertz", 4, "0", "0", "1", 1, 1, "Гц", 1 / (2 * M_PI), 25, 5}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
