// The commit: number steps, indexed-choice steps, derived values and the drive seam.
#include "support/fake_drive_seam.h"
#include "support/schema_fixture.h"

#include "gui/params/param_tree.h"
#include "params/tree_columns.h"

#include <QLocale>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const char* const inputItems = "###;Nr+;M+;Ar+;ТП+;Nr*;M*;Ar*;ТП*;Iогр;ТП-";

SchemaFixture commitFixture(SchemaType schemaType) {
    SchemaFixture f;
    f.schemaType = schemaType;
    QString main;
    main += numberXml("Nrmax1", "157.07963267948966",
                      R"(Unit="рад/с" DecPl="0" Min="0" Max="314.1592653589793")");
    main += numberXml("Kp1", "1", R"(DecPl="2" Dimen="0.5" Min="0" Max="100")");
    main += numberXml("OnlyMin", "5", R"(DecPl="1" Min="2")");
    for (const char* input : {"VIN1", "VIN2", "CIN1", "CIN2"}) {
        main += QStringLiteral("<Control_%1 Type=\"5\" Items=\"%2\">0</Control_%1>\n")
                    .arg(QLatin1String(input), QString::fromUtf8(inputItems));
        main += numberXml(QStringLiteral("AIN_%1_OP_UP").arg(QLatin1String(input)), "1",
                          R"(DecPl="2")");
        main += numberXml(QStringLiteral("AIN_%1_OP_DOWN").arg(QLatin1String(input)), "0",
                          R"(DecPl="2")");
    }
    for (int i = 1; i <= 12; ++i)
        main += QStringLiteral(
                    "<LIN%1 Type=\"5\" Items=\"###;Пуск;Стоп;Реверс;Резерв;Резерв\">0</LIN%1>\n")
                    .arg(i);
    main += QStringLiteral("<TR_Ena1 Type=\"5\" Items=\"Выкл;Вкл\">0</TR_Ena1>\n"
                           "<TR_In1 Type=\"5\" Items=\"%;Угол\">0</TR_In1>\n"
                           "<RS_Ena1 Type=\"5\" Items=\"Выкл;Вкл\">1</RS_Ena1>\n"
                           "<CurrParamSet Type=\"2\" Items=\"1;2;3;4\">1</CurrParamSet>\n"
                           "<Flag Type=\"1\">0</Flag>\n"
                           "<Note Type=\"4\">a</Note>\n"
                           "<Mode Type=\"5\" Items=\"A;B\">0</Mode>\n"
                           "<Locked Type=\"4\" access=\"5\">x</Locked>\n"
                           "<Fixed Type=\"4\" RO=\"1\">x</Fixed>\n");
    for (int set = 1; set <= 2; ++set) {
        const QString n = QString::number(set);
        main += numberXml("Enom" + n, "380", R"(DecPl="1")");
        main += numberXml("Zp" + n, "2", R"(DecPl="0")");
        main += numberXml("Nrnom" + n, "157.07963267948966", R"(Unit="рад/с" DecPl="0")");
        main += numberXml("PsiF" + n, "0", R"(DecPl="4")");
        main += numberXml("RegEDS_K_Ref" + n, "1", R"(DecPl="2")");
        main += numberXml("RegEDS_Ref" + n, "0", R"(DecPl="1")");
    }
    f.main = main;
    return f;
}

class CommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        s = buildSchema(commitFixture(SchemaType::Vic));
        ASSERT_TRUE(s.ok) << s.error.toStdString();
    }
    void TearDown() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    bool commit(const QString& name, const QString& value, CommitFrom from = CommitFrom::User) {
        return s.editor->commitValue(TreeKind::Main, name, from, value);
    }

    BuiltSchema s;
};

struct NumberCase {
    const char* label;
    const char* name;
    const char* entry;
    const char* cell;
    double stored;
};

class NumberStepsTest : public CommitTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberStepsTest, SnapClampAndStore) {
    const NumberCase& c = GetParam();
    ASSERT_TRUE(commit(c.name, c.entry));
    EXPECT_EQ(s.cell(c.name, clnValue), QString::fromUtf8(c.cell));
    EXPECT_NEAR(s.number(c.name), c.stored, 1e-9);
}

const double rpm = 30.0 / M_PI;

INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberStepsTest,
    ::testing::Values(NumberCase{"speedInRpm", "Nrmax1", "1500", "1500", 1500 / rpm},
                      NumberCase{"speedAboveMax", "Nrmax1", "5000", "3000", 314.1592653589793},
                      NumberCase{"speedBelowMin", "Nrmax1", "-7", "0", 0.0},
                      NumberCase{"snapUp", "Kp1", "1.3", "1.5", 1.5},
                      NumberCase{"snapHalfToEvenDown", "Kp1", "1.25", "1", 1.0},
                      NumberCase{"snapHalfToEvenUp", "Kp1", "1.75", "2", 2.0},
                      NumberCase{"commaEntry", "Kp1", "1,3", "1.5", 1.5},
                      NumberCase{"clampAfterSnap", "Kp1", "100.4", "100", 100.0},
                      NumberCase{"oneLimitNoClamp", "OnlyMin", "0.5", "0.5", 0.5}),
    [](const auto& info) { return std::string(info.param.label); });

// A value as another document stores it goes through the same steps as a typed one, but is
// never rounded to what a cell shows: a number in stored units whole, an index by position.
TEST_F(CommitTest, StoredValuesAreTakenWholeThroughTheSameSteps) {
    struct Case {
        const char* name;
        const char* stored;
        const char* cell;
        const char* inDocument;
    };
    const Case cases[] = {
        // 100.003 rad/s is 954.95 rpm, shown as 955: the document keeps every digit.
        {"Nrmax1", "100.003", "955", "100.003"},
        // Clamped to the limit and snapped to the step as an entry would be.
        {"Nrmax1", "400", "3000", "314.159265358979"},
        {"Kp1", "1.3", "1.5", "1.5"},
        {"Mode", "1", "B", "1"},
        {"Control_VIN1", "9", "Iогр", "9"},
        {"Note", "b c", "b c", "b c"},
        {"Flag", "1", "1", "1"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(s.editor->commitStoredValue(TreeKind::Main, c.name, CommitFrom::User,
                                                QString::fromUtf8(c.stored)))
            << c.name << " " << c.stored;
        EXPECT_EQ(s.cell(c.name, clnValue), QString::fromUtf8(c.cell)) << c.name << " " << c.stored;
        EXPECT_EQ(s.value(c.name), QString::fromUtf8(c.inDocument)) << c.name << " " << c.stored;
    }
    // What no document could hold is refused, and nothing is stored.
    for (const char* stored : {"abc", "", "1.5"}) {
        QString error;
        EXPECT_FALSE(
            s.editor->commitStoredValue(TreeKind::Main, "Mode", CommitFrom::User, stored, &error))
            << stored;
        EXPECT_FALSE(error.isEmpty()) << stored;
        EXPECT_EQ(s.value("Mode"), "1") << stored;
    }
}

TEST_F(CommitTest, ClampedSpeedPutsExactMaximumIntoCellAndStoresMax) {
    ASSERT_TRUE(commit("Nrmax1", "99999"));
    const double cell = s.cell("Nrmax1", clnValue).toDouble();
    EXPECT_DOUBLE_EQ(cell, 314.1592653589793 * rpm);
    EXPECT_EQ(s.value("Nrmax1"), "314.159265358979");
}

TEST_F(CommitTest, NotANumberIsRefusedAndNothingStored) {
    QSignalSpy modified(s.editor.get(), &SchemaEditor::modified);
    for (const char* entry : {"abc", "", "1.2.3", "-"}) {
        QString error;
        EXPECT_FALSE(s.editor->commitValue(TreeKind::Main, "Kp1", CommitFrom::User, entry, &error))
            << entry;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(s.value("Kp1"), "1");
        EXPECT_EQ(s.cell("Kp1", clnValue), "1");
    }
    EXPECT_EQ(modified.count(), 0);
}

TEST_F(CommitTest, EveryCommitMarksModifiedAndDiagramOutOfDate) {
    QSignalSpy modified(s.editor.get(), &SchemaEditor::modified);
    QSignalSpy diagram(s.editor.get(), &SchemaEditor::diagramOutOfDate);
    ASSERT_TRUE(commit("Note", "b"));
    ASSERT_TRUE(commit("Flag", "1"));
    EXPECT_EQ(modified.count(), 2);
    EXPECT_EQ(diagram.count(), 2);
    EXPECT_EQ(s.value("Note"), "b");
    EXPECT_EQ(s.value("Flag"), "1");
}

TEST_F(CommitTest, IndexedChoiceStoresPositionOrMinusOne) {
    ASSERT_TRUE(commit("Mode", "B"));
    EXPECT_EQ(s.value("Mode"), "1");
    ASSERT_TRUE(commit("Mode", "Z"));
    EXPECT_EQ(s.value("Mode"), "-1");
}

TEST_F(CommitTest, ActiveSetStoredAsIntegerAndShown) {
    QSignalSpy shown(s.editor.get(), &SchemaEditor::activeParamSetChanged);
    ASSERT_TRUE(commit("CurrParamSet", "3"));
    EXPECT_EQ(s.value("CurrParamSet"), "3");
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toInt(), 3);
}

TEST_F(CommitTest, OnlyOneInputLimitsTheCurrent) {
    ASSERT_TRUE(commit("Control_CIN1", "Iогр"));
    EXPECT_EQ(s.cell("AIN_CIN1_OP_UP", clnName), "В.гран. Iогр max");
    ASSERT_TRUE(commit("Control_VIN2", "Iогр"));
    EXPECT_EQ(s.cell("Control_CIN1", clnValue), "###");
    EXPECT_EQ(s.value("Control_CIN1"), "0");
    EXPECT_EQ(s.value("Control_VIN2"), "9");
    // The input that gave up the limit is presented for "###" again.
    EXPECT_EQ(s.cell("AIN_CIN1_OP_UP", clnName), "В.гран. Nr max");
}

TEST_F(CommitTest, FixedHundredMakesBothBoundsReadOnly) {
    ASSERT_TRUE(commit("Control_CIN1", "ТП-"));
    for (const char* bound : {"AIN_CIN1_OP_UP", "AIN_CIN1_OP_DOWN"}) {
        EXPECT_EQ(s.cell(bound, clnValue), "100") << bound;
        EXPECT_EQ(s.doc->element(bound).attribute("RO"), "1") << bound;
        EXPECT_TRUE(s.editor->isReadOnly(bound)) << bound;
    }
    ASSERT_TRUE(commit("Control_CIN1", "Nr+"));
    for (const char* bound : {"AIN_CIN1_OP_UP", "AIN_CIN1_OP_DOWN"}) {
        EXPECT_EQ(s.doc->element(bound).attribute("RO"), "0") << bound;
        EXPECT_FALSE(s.editor->isReadOnly(bound)) << bound;
    }
}

TEST_F(CommitTest, DiscreteInputsKeepDistinctFunctions) {
    ASSERT_TRUE(commit("LIN7", "Пуск"));
    ASSERT_TRUE(commit("LIN2", "Стоп"));
    ASSERT_TRUE(commit("LIN3", "Пуск"));
    EXPECT_EQ(s.cell("LIN7", clnValue), "###");
    EXPECT_EQ(s.value("LIN7"), "0");
    EXPECT_EQ(s.value("LIN3"), "1");
    EXPECT_EQ(s.cell("LIN2", clnValue), "Стоп");
    // Two inputs without a function are no conflict.
    ASSERT_TRUE(commit("LIN3", "###"));
    EXPECT_EQ(s.value("LIN3"), "0");
}

// The function is the stored index the drive acts on: two reserved functions that read alike
// are still two, and the same index is one wherever it is picked.
TEST_F(CommitTest, DiscreteInputFunctionsAreTheirIndices) {
    auto pick = [&](const char* name, const char* index) {
        return s.editor->commitStoredValue(TreeKind::Main, name, CommitFrom::User, index);
    };
    ASSERT_TRUE(pick("LIN1", "4"));
    ASSERT_TRUE(pick("LIN2", "5"));
    EXPECT_EQ(s.value("LIN1"), "4");
    EXPECT_EQ(s.cell("LIN1", clnValue), "Резерв");
    ASSERT_TRUE(pick("LIN3", "5"));
    EXPECT_EQ(s.value("LIN2"), "0");
    EXPECT_EQ(s.cell("LIN2", clnValue), "###");
    EXPECT_EQ(s.value("LIN1"), "4");
    // An index past the list names no function: no conflict with another such input.
    ASSERT_TRUE(pick("LIN5", "9"));
    ASSERT_TRUE(pick("LIN6", "9"));
    EXPECT_EQ(s.value("LIN5"), "9");
}

TEST_F(CommitTest, SpeedReferenceMaximumFollowsNrmaxOfActiveSet) {
    QSignalSpy changed(s.editor.get(), &SchemaEditor::referenceChanged);
    ASSERT_TRUE(commit("Nrmax1", "1000"));
    const ReferenceState& r = s.editor->referenceState();
    EXPECT_EQ(r.maximum, 1000);
    EXPECT_EQ(r.minimum, -1000);
    EXPECT_EQ(r.sliderMaximum, 1000);
    EXPECT_EQ(r.sliderMinimum, -1000);
    EXPECT_EQ(r.sliderTick, 200);
    EXPECT_GE(changed.count(), 1);
}

TEST_F(CommitTest, RegEdsReferenceDerivedOnVicOnly) {
    ASSERT_TRUE(commit("RegEDS_K_Ref2", "1.5"));
    EXPECT_DOUBLE_EQ(s.number("RegEDS_Ref2"), 570.0);
    EXPECT_EQ(s.cell("RegEDS_Ref2", clnValue), "570");
    // Not on a VSC schema.
    BuiltSchema vsc = buildSchema(commitFixture(SchemaType::Vsc));
    ASSERT_TRUE(vsc.ok);
    ASSERT_TRUE(vsc.editor->commitValue(TreeKind::Main, "RegEDS_K_Ref2", CommitFrom::User, "1.5"));
    EXPECT_EQ(vsc.value("RegEDS_Ref2"), "0");
}

TEST(CommitPsiF, DerivedOnSynchronousSchemaOnly) {
    LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    for (int type : {1, 2, 3, 4}) {
        BuiltSchema s = buildSchema(commitFixture(SchemaTypes::fromCode(type)));
        ASSERT_TRUE(s.ok);
        ASSERT_TRUE(s.editor->commitValue(TreeKind::Main, "Zp2", CommitFrom::User, "4"));
        if (type == 3) {
            const double expected = 380 * 0.8164965809277260327 / 4 / 157.07963267948966;
            EXPECT_NEAR(s.number("PsiF2"), expected, 1e-12);
            EXPECT_EQ(s.cell("PsiF2", clnValue), "0.4938");
            EXPECT_EQ(s.value("PsiF1"), "0"); // the other set untouched
        } else {
            EXPECT_EQ(s.value("PsiF2"), "0") << "type " << type;
            EXPECT_EQ(s.cell("PsiF2", clnValue), "0") << "type " << type;
        }
    }
}

TEST_F(CommitTest, UnitsCommitReMakesSpeedRows) {
    SchemaFixture f = commitFixture(SchemaType::Vic);
    f.unitsAsRows = true;
    BuiltSchema u = buildSchema(f);
    ASSERT_TRUE(u.ok) << u.error.toStdString();
    EXPECT_EQ(u.cell("Nrmax1", clnValue), "1500");
    ASSERT_TRUE(u.editor->commitValue(TreeKind::Main, "Units_Nr", CommitFrom::User, "рад/с"));
    EXPECT_EQ(u.value("Units_Nr"), "2");
    EXPECT_EQ(u.cell("Nrmax1", clnValue), "157");
    EXPECT_EQ(u.cell("Nrmax1", clnUnit), "рад/с");
    EXPECT_EQ(u.editor->displayUnits().speedUnit, "рад/с");
    EXPECT_DOUBLE_EQ(u.editor->displayUnits().previousSpeedFactor, rpm);
}

struct SeamCase {
    const char* label;
    bool withSeam;
    bool online;
    bool immediate;
    int level;
    CommitFrom from;
    bool written;
    bool marked;
};

class DriveSeamTest : public CommitTest, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(DriveSeamTest, WriteOrMarkOrNothing) {
    const SeamCase& c = GetParam();
    FakeDriveSeam seam;
    seam.online = c.online;
    seam.immediate = c.immediate;
    if (c.withSeam)
        s.editor->setDriveSeam(&seam);
    s.editor->setAccessLevel(static_cast<AccessLevel>(c.level));
    QSignalSpy edited(s.editor.get(), &SchemaEditor::editedRowsChanged);
    ASSERT_TRUE(commit("Kp1", "2", c.from));
    EXPECT_EQ(seam.written, c.written ? QStringList{"Kp1"} : QStringList{});
    EXPECT_EQ(s.cell("Kp1", clnEdited), c.marked ? "1" : "0");
    EXPECT_EQ(s.editor->editedRows(), c.marked ? QStringList{"Kp1"} : QStringList{});
    ASSERT_EQ(edited.count(), c.marked ? 1 : 0);
    if (c.marked) {
        EXPECT_TRUE(edited.at(0).at(0).toBool());
    }
    EXPECT_EQ(s.value("Kp1"), "2"); // stored whatever happens with the drive
}

INSTANTIATE_TEST_SUITE_P(
    Seam, DriveSeamTest,
    ::testing::Values(
        SeamCase{"noSeam", false, false, false, 2, CommitFrom::User, false, false},
        SeamCase{"offline", true, false, true, 2, CommitFrom::User, false, false},
        SeamCase{"offlineDeferred", true, false, false, 2, CommitFrom::User, false, false},
        SeamCase{"immediate", true, true, true, 0, CommitFrom::User, true, false},
        SeamCase{"deferredLevel0", true, true, false, 0, CommitFrom::User, false, false},
        SeamCase{"deferredLevel1", true, true, false, 1, CommitFrom::User, false, true},
        SeamCase{"fromDrive", true, true, true, 2, CommitFrom::Program, false, false},
        SeamCase{"fromDriveDeferred", true, true, false, 2, CommitFrom::Program, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The marks are a set of names the column only shows: text in the column marks nothing, a
// unit change that re-makes the rows keeps them, a rebuilt tree starts without them.
TEST_F(CommitTest, EditedMarksAreKeptApartFromTheColumn) {
    s.row("Kp1")->setText(clnEdited, "1");
    EXPECT_TRUE(s.editor->editedRows().isEmpty());

    FakeDriveSeam seam;
    seam.online = true;
    seam.immediate = false;
    s.editor->setDriveSeam(&seam);
    s.editor->setAccessLevel(AccessLevel::User);
    s.row("Kp1")->setText(clnEdited, "0");
    ASSERT_TRUE(commit("Kp1", "2"));
    EXPECT_EQ(s.editor->editedRows(), QStringList{"Kp1"});
    EXPECT_EQ(s.cell("Kp1", clnEdited), "1");
    s.row("Kp1")->setText(clnEdited, "0");
    EXPECT_EQ(s.editor->editedRows(), QStringList{"Kp1"});

    QSignalSpy edited(s.editor.get(), &SchemaEditor::editedRowsChanged);
    ASSERT_TRUE(s.editor->build());
    EXPECT_TRUE(s.editor->editedRows().isEmpty());
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FALSE(edited.at(0).at(0).toBool());
}

TEST_F(CommitTest, ReadOnlyValueIsNeverSent) {
    FakeDriveSeam seam;
    s.editor->setDriveSeam(&seam);
    ASSERT_TRUE(commit("Fixed", "y"));
    EXPECT_TRUE(seam.written.isEmpty());
}

TEST_F(CommitTest, InputsResetByARuleFollowTheEditToTheDrive) {
    FakeDriveSeam seam;
    s.editor->setDriveSeam(&seam);
    ASSERT_TRUE(commit("LIN1", "Стоп"));
    ASSERT_TRUE(commit("LIN5", "Стоп"));
    EXPECT_EQ(seam.written, (QStringList{"LIN1", "LIN5", "LIN1"}));
}

TEST_F(CommitTest, EditedMarksClearAndSetByName) {
    FakeDriveSeam seam;
    seam.immediate = false;
    s.editor->setDriveSeam(&seam);
    s.editor->setAccessLevel(AccessLevel::Setup);
    ASSERT_TRUE(commit("Kp1", "2"));
    ASSERT_TRUE(commit("Note", "z"));
    EXPECT_EQ(s.editor->editedRows(), (QStringList{"Kp1", "Note"}));
    s.editor->setEditedMark("Kp1", false);
    EXPECT_EQ(s.editor->editedRows(), QStringList{"Note"});
    QSignalSpy edited(s.editor.get(), &SchemaEditor::editedRowsChanged);
    s.editor->clearEditedMarks();
    EXPECT_TRUE(s.editor->editedRows().isEmpty());
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FALSE(edited.at(0).at(0).toBool());
}

TEST_F(CommitTest, NoRowNoCommit) {
    QString error;
    EXPECT_FALSE(s.editor->commitValue(TreeKind::Main, "Nothing", CommitFrom::User, "1", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(
        s.editor->commitValue(TreeKind::Main, "Params", CommitFrom::User, "1", &error)); // group
}

} // namespace
