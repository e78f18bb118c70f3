// Display-unit and reference-mode changes re-make the affected rows of both trees.
#include "support/rules_fixture.h"

#include "params/row_content.h"
#include "params/tree_columns.h"

#include <QLocale>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const double rpm = 30.0 / M_PI;

class UnitChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        s = buildSchema(rulesFixture());
        ASSERT_TRUE(s.ok) << s.error.toStdString();
    }
    bool choose(const QString& name, const QString& text) {
        return s.editor->commitValue(TreeKind::Main, name, CommitFrom::User, text);
    }
    BuiltSchema s;
};

TEST_F(UnitChangeTest, RpmToRadPerSecondReMakesEverySpeedRow) {
    EXPECT_EQ(s.cell("Nrmax1", clnValue), "1500");
    EXPECT_EQ(s.cell("Nrmax1", clnDefault), "1000");
    EXPECT_EQ(s.cell("Nrmax1", clnRange), "0 .. 3000");
    EXPECT_EQ(s.cell("MNr", clnValue, TreeKind::Monitor), "1000");

    ASSERT_TRUE(choose("Units_Nr", "рад/с"));

    EXPECT_EQ(s.cell("Nrmax1", clnValue), "157");
    EXPECT_EQ(s.cell("Nrmax1", clnDefault), "105");
    EXPECT_EQ(s.cell("Nrmax1", clnRange), "0 .. 314");
    EXPECT_EQ(s.cell("Nrmax1", clnUnit), "рад/с");
    EXPECT_DOUBLE_EQ(RowContent::factor(s.row("Nrmax1")), 1.0);
    // Frequencies keep their unit.
    EXPECT_EQ(s.cell("Fsnom1", clnValue), "50");
    EXPECT_EQ(s.cell("Fsnom1", clnUnit), "Гц");
    EXPECT_EQ(s.cell("Fsnom1", clnRange), "0 .. 400 , шаг 0.1");
    // The monitor tree follows, through Ar only.
    EXPECT_EQ(s.cell("MNr", clnValue, TreeKind::Monitor), "105");
    EXPECT_EQ(s.cell("MNr", clnUnit, TreeKind::Monitor), "рад/с");
    EXPECT_EQ(s.cell("AfterAr", clnValue, TreeKind::Monitor), "1000");
    // Angles are not touched by a speed change; the stored value neither.
    EXPECT_EQ(s.cell("Angle1", clnValue), "180");
    EXPECT_NEAR(s.number("Nrmax1"), 157.07963267948966, 1e-12);
    // The reference follows: unit, factor, limits; the factor before is remembered.
    const ReferenceState& r = s.editor->referenceState();
    EXPECT_EQ(r.unit, "рад/с");
    EXPECT_DOUBLE_EQ(r.factor, 1.0);
    EXPECT_DOUBLE_EQ(r.previousFactor, rpm);
    EXPECT_EQ(r.maximum, 157);
}

TEST_F(UnitChangeTest, EditAfterUnitChangeStoresInNewUnit) {
    ASSERT_TRUE(choose("Units_Nr", "Гц"));
    EXPECT_EQ(s.cell("Nrmax1", clnValue), "25");
    ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, "Nrmax1", CommitFrom::User, "10"));
    EXPECT_NEAR(s.number("Nrmax1"), 10 * 2 * M_PI, 1e-9);
    // Clamped against Max in the new unit: 314.159 rad/s is 50 Hz.
    ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, "Nrmax1", CommitFrom::User, "60"));
    EXPECT_EQ(s.cell("Nrmax1", clnValue), "50");
}

TEST_F(UnitChangeTest, AngleUnitChange) {
    ASSERT_TRUE(choose("Units_Ar", "рад"));
    EXPECT_EQ(s.cell("Angle1", clnValue), "3.14");
    EXPECT_EQ(s.cell("Angle1", clnUnit), "рад");
    EXPECT_EQ(s.cell("Angle1", clnDefault), "1.57");
    EXPECT_EQ(s.cell("Angle1", clnRange), "-6.28 .. 6.28 , шаг 0.01");
    EXPECT_EQ(s.cell("MAngle", clnValue, TreeKind::Monitor), "1.57");
    EXPECT_EQ(s.cell("Ar", clnValue, TreeKind::Monitor), "3.1");
    EXPECT_EQ(s.cell("Nrmax1", clnValue), "1500"); // speeds untouched
    EXPECT_DOUBLE_EQ(s.editor->displayUnits().previousAngleFactor, 1.0);
}

TEST_F(UnitChangeTest, OutputShowingReferenceFollowsIt) {
    ASSERT_TRUE(choose("AOUT_DAC1", "Задание"));
    EXPECT_EQ(s.cell("AOUT_KDAC1", clnValue), "30"); // 4 x 7.5
    ASSERT_TRUE(choose("IMPOUT_PO1", "|Задание|"));
    EXPECT_EQ(s.cell("IMPOUT_KPO1", clnValue), "1200"); // 4 x 300
    ASSERT_TRUE(choose("Units_Nr", "рад/с"));
    // Converted from the previous to the new reference factor, 2 decimals.
    EXPECT_EQ(s.cell("AOUT_KDAC1", clnValue), "3.14");
    EXPECT_EQ(s.cell("AOUT_KDAC1", clnUnit), "рад/с");
    EXPECT_DOUBLE_EQ(RowContent::factor(s.row("AOUT_KDAC1")), 0.7854);
    EXPECT_EQ(s.cell("IMPOUT_KPO1", clnValue), "125.66");
    EXPECT_DOUBLE_EQ(RowContent::factor(s.row("IMPOUT_KPO1")), 31.42);
    ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, "AOUT_KDAC1", CommitFrom::User, "1"));
    EXPECT_NEAR(s.number("AOUT_KDAC1"), 1 / 0.7854, 1e-9);
}

TEST_F(UnitChangeTest, ReferenceModeChangeUpdatesReference) {
    QSignalSpy changed(s.editor.get(), &SchemaEditor::referenceChanged);
    ASSERT_TRUE(choose("AOUT_DAC2", "Задание"));
    ASSERT_TRUE(choose("TR_Ena1", "Вкл"));
    const ReferenceState& r = s.editor->referenceState();
    EXPECT_EQ(r.unit, "%");
    EXPECT_EQ(r.maximum, 100);
    EXPECT_DOUBLE_EQ(r.previousFactor, rpm);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(s.cell("AOUT_KDAC2", clnUnit), "%");
    EXPECT_DOUBLE_EQ(RowContent::factor(s.row("AOUT_KDAC2")), 0.25);

    ASSERT_TRUE(choose("TR_In1", "Угол"));
    EXPECT_EQ(r.unit, "гр");
    EXPECT_EQ(r.maximum, 180);

    ASSERT_TRUE(choose("TR_Ena1", "Выкл"));
    ASSERT_TRUE(choose("RS_Ena1", "Выкл"));
    EXPECT_EQ(r.unit, "Н·м");
    EXPECT_DOUBLE_EQ(r.factor, 1.0);
}

TEST_F(UnitChangeTest, ReferenceOfAnotherSetIsIgnored) {
    SchemaFixture f = rulesFixture();
    f.main += QStringLiteral("<TR_Ena2 Type=\"5\" Items=\"Выкл;Вкл\">0</TR_Ena2>\n");
    s = buildSchema(f);
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(choose("TR_Ena2", "Вкл"));
    EXPECT_EQ(s.editor->referenceState().unit, "об/мин");
}

} // namespace
