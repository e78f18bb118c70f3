// A change of the speed or angle unit keeps the rows that a selector family presents as the
// family presents them: unit, display factor, shown value and what an entry stores agree, on
// every delivered template and for every unit.
#include "message_recorder.h"
#include "support/diagram_window.h"
#include "support/schema_fixture.h"

#include "params/cell_text.h"
#include "params/commit.h"
#include "params/parameter_row.h"
#include "params/row_content.h"
#include "params/tree_columns.h"

#include <QDomElement>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

namespace {

const char* const speedUnits[] = {"об/мин", "Гц", "рад/с"};
const double speedFactors[] = {30.0 / M_PI, 1.0 / (2.0 * M_PI), 1.0};
const char* const angleUnits[] = {"рад", "гр"};
const double angleFactors[] = {M_PI / 180.0, 1.0};

// What a family row must show under the window's units.
enum class Expect {
    Torque,       // "Н·м", 1
    Speed,        // speed unit, speed factor
    Angle360,     // angle unit, angle factor x 360
    Percent,      // "%", 655.36
    ComparatorNr, // speed unit, speed factor x 1 / 0.01 / 0.0001
    ComparatorIs, // "A", 6553.6 (the table converts the shown value by Isnom / 100)
    ComparatorAr, // angle unit, angle factor x 360 (shown value converted by factor / 100)
    AnalogSpeed,  // speed unit, 7.5 / 0.125 / 0.7854
    PulseSpeed,   // speed unit, 300 / 5 / 31.42
};

struct Selector {
    const char* name;
    const char* text;
};

// The choices made before the unit changes; AOUT_DAC1 ("Nr") and IMPOUT_PO1 ("|Nr|") keep the
// templates' own choice.
const Selector selectors[] = {
    {"Control_VIN1", "M+"},  {"Control_VIN2", "Nr+"}, {"Control_CIN1", "Ar+"},
    {"Control_CIN2", "ТП+"}, {"Control_Step", "Nr+"}, {"Control_Accel", "M+"},
    {"FUNC1_Val", "Nr"},     {"FUNC2_Val", "ТП"},     {"FUNC3_Val", "Ar"},
    {"FUNC4_Val", "Is"},     {"AOUT_DAC1", "Nr"},     {"IMPOUT_PO1", "|Nr|"},
};

struct FamilyRow {
    const char* name;
    Expect expect;
};

const FamilyRow familyRows[] = {
    {"AIN_VIN1_OP_UP", Expect::Torque},
    {"AIN_VIN1_OP_DOWN", Expect::Torque},
    {"AIN_VIN2_OP_UP", Expect::Speed},
    {"AIN_VIN2_OP_DOWN", Expect::Speed},
    {"AIN_CIN1_OP_UP", Expect::Angle360},
    {"AIN_CIN1_OP_DOWN", Expect::Angle360},
    {"AIN_CIN2_OP_UP", Expect::Percent},
    {"AIN_CIN2_OP_DOWN", Expect::Percent},
    {"Step0Nr", Expect::Speed},
    {"Step7Nr", Expect::Speed},
    {"DP_OgrNr_UP", Expect::Torque},
    {"DP_OgrNr_DOWN", Expect::Torque},
    {"FUNC1_Level", Expect::ComparatorNr},
    {"FUNC1_Hyst", Expect::ComparatorNr},
    {"FUNC2_Level", Expect::Percent},
    {"FUNC2_Hyst", Expect::Percent},
    {"FUNC3_Level", Expect::ComparatorAr},
    {"FUNC3_Hyst", Expect::ComparatorAr},
    {"FUNC4_Level", Expect::ComparatorIs},
    {"FUNC4_Hyst", Expect::ComparatorIs},
    {"AOUT_KDAC1", Expect::AnalogSpeed},
    {"IMPOUT_KPO1", Expect::PulseSpeed},
};

struct Presented {
    QString unit;
    double factor;
    bool showsStoredTimesFactor; // false where the family's table converts the shown value
};

Presented expected(Expect e, int speed, int angle) {
    const QString speedUnit = QString::fromUtf8(speedUnits[speed]);
    const QString angleUnit = QString::fromUtf8(angleUnits[angle]);
    static const double comparatorNr[] = {1.0, 0.01, 0.0001};
    static const double analogSpeed[] = {7.5, 0.125, 0.7854};
    static const double pulseSpeed[] = {300, 5, 31.42};
    switch (e) {
    case Expect::Torque:
        return {QStringLiteral("Н·м"), 1.0, true};
    case Expect::Speed:
        return {speedUnit, speedFactors[speed], true};
    case Expect::Angle360:
        return {angleUnit, angleFactors[angle] * 360.0, true};
    case Expect::Percent:
        return {QStringLiteral("%"), 655.36, true};
    case Expect::ComparatorNr:
        return {speedUnit, speedFactors[speed] * comparatorNr[speed], true};
    case Expect::ComparatorIs:
        return {QStringLiteral("A"), 6553.6, false};
    case Expect::ComparatorAr:
        return {angleUnit, angleFactors[angle] * 360.0, false};
    case Expect::AnalogSpeed:
        return {speedUnit, analogSpeed[speed], true};
    case Expect::PulseSpeed:
        return {speedUnit, pulseSpeed[speed], true};
    }
    return {};
}

struct UnitCase {
    int type;
    bool angleChange; // Units_Ar to "рад" rather than a speed unit
    int speed;
};

void PrintTo(const UnitCase& c, std::ostream* os) {
    *os << deliveredTemplateFile(c.type) << (c.angleChange ? " рад" : " ")
        << (c.angleChange ? "" : speedUnits[c.speed]);
}

std::vector<UnitCase> unitCases() {
    std::vector<UnitCase> cases;
    for (int type = 1; type <= 4; ++type) {
        // From the templates' "об/мин" to each speed unit, and back to "об/мин" from "Гц".
        for (int speed = 0; speed < 3; ++speed)
            cases.push_back({type, false, speed});
        cases.push_back({type, true, 0});
    }
    return cases;
}

class UnitChangeFamilies : public ::testing::TestWithParam<UnitCase> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_P(UnitChangeFamilies, ShownValueUnitFactorAndEntryAgree) {
    const UnitCase& c = GetParam();
    MessageRecorder messages;
    BuiltSchema s =
        buildSchemaFromXml(readDeliveredTemplate(c.type), SchemaTypes::fromCode(c.type));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    s.editor->setAccessLevel(AccessLevel::Setup);
    for (const Selector& sel : selectors) {
        if (s.row(QString::fromUtf8(sel.name))) {
            ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, QString::fromUtf8(sel.name),
                                              CommitFrom::User, QString::fromUtf8(sel.text)))
                << sel.name;
        }
    }
    int speed = c.speed;
    int angle = 1;
    if (c.angleChange) {
        angle = 0;
        ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, "Units_Ar", CommitFrom::User, "рад"));
    } else {
        // Through another unit first, so that every case is a change.
        const int via = speed == 1 ? 2 : 1;
        ASSERT_TRUE(
            s.editor->commitValue(TreeKind::Main, "Units_Nr", CommitFrom::User, speedUnits[via]));
        ASSERT_TRUE(
            s.editor->commitValue(TreeKind::Main, "Units_Nr", CommitFrom::User, speedUnits[speed]));
    }

    int checked = 0;
    for (const FamilyRow& f : familyRows) {
        const QString name = QString::fromUtf8(f.name);
        ParameterRow* row = s.row(name);
        if (!row)
            continue;
        ++checked;
        const Presented p = expected(f.expect, speed, angle);
        EXPECT_EQ(row->text(clnUnit), p.unit) << f.name;
        const QDomElement e = s.doc->element(name);
        if (p.showsStoredTimesFactor) {
            int decimals = 0;
            ASSERT_TRUE(RowContent::decimalPlaces(e, &decimals)) << f.name;
            EXPECT_EQ(row->text(clnValue),
                      CellText::number(CellText::roundTo(s.number(name) * p.factor, decimals)))
                << f.name;
        }

        // An entry inside the row's limits is shown as entered and stored divided by the
        // family's factor.
        const double max = e.attribute("Max").toDouble() * p.factor;
        const double entry = max >= 10.0 ? 10.0 : 1.0;
        ASSERT_TRUE(
            s.editor->commitValue(TreeKind::Main, name, CommitFrom::User, QString::number(entry)))
            << f.name;
        EXPECT_EQ(row->text(clnValue), QString::number(entry)) << f.name;
        EXPECT_NEAR(s.number(name), entry / p.factor, 1e-9 * entry / p.factor) << f.name;
        EXPECT_EQ(row->text(clnUnit), p.unit) << f.name;
    }
    EXPECT_GE(checked, 12);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

std::string caseName(const ::testing::TestParamInfo<UnitCase>& info) {
    const UnitCase& c = info.param;
    static const char* const types[] = {"", "SIO", "VIC", "VSC", "VIO"};
    static const char* const units[] = {"Rpm", "Hz", "RadPerS"};
    return std::string(types[c.type]) + (c.angleChange ? "Radian" : units[c.speed]);
}

INSTANTIATE_TEST_SUITE_P(DeliveredTemplates, UnitChangeFamilies, ::testing::ValuesIn(unitCases()),
                         caseName);

} // namespace
