// What the selector families make their dependent rows look like, from the document alone:
// no tree is built here.
#include "support/rules_fixture.h"

#include "core/schema_document.h"
#include "params/dependent_rules.h"
#include "params/editor_context.h"
#include "params/factor_tables.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const double rpm = 30.0 / M_PI;

// A document and the context the rules read, without trees.
struct LookContext {
    SchemaDocument doc;
    EditorContext ctx;

    explicit LookContext(const SchemaFixture& f) {
        QString error;
        EXPECT_TRUE(doc.loadData(f.xml(), &error)) << error.toStdString();
        ctx.doc = &doc;
        ctx.schemaType = f.schemaType;
        ctx.tables = &factorTablesFor(f.schemaType);
        ctx.units.setSpeedIndex(f.unitsNr);
        ctx.units.setAngleIndex(f.unitsAr);
        ctx.reference.readModeFrom(doc);
        ctx.reference.applyRules(doc, f.schemaType, ctx.units);
    }
    std::optional<FamilyLook> choose(const char* selector, int index,
                                     DependentRules::Values values) {
        doc.setInteger(QLatin1String(selector), index);
        return DependentRules::look(ctx, QLatin1String(selector), values);
    }
};

class RowLookTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// Indexes into the fixture's lists:
//  inputs      ###;Nr+;M+;Ar+;ТП+;Nr*;M*;Ar*;ТП*;Iогр;ТП-;Другое
//  analog out  ###;|Is|;Iu;Iv;Iw;Iq;Id;Задание;ТП;Выход ЗИ;Nr;M;...;Другое (27)
//  pulse out   ###;|Задание|;|ТП|;|Nr|;|M|;...;Другое (14)
struct LookCase {
    const char* label;
    const char* selector;
    int index;
    DependentRules::Values values;
    const char* row;
    const char* caption; // nullptr: the caption stays
    const char* unit;    // nullptr: the unit stays
    double factor;       // NaN: the factor stays
    int readOnly;        // -1: the mark stays
    ValueShow show;
};

constexpr double keeps = std::numeric_limits<double>::quiet_NaN();
using DependentRules::Values;

class RowLookCaseTest : public RowLookTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(RowLookCaseTest, DependentRowLook) {
    const LookCase& c = GetParam();
    LookContext l(rulesFixture());
    const std::optional<FamilyLook> look = l.choose(c.selector, c.index, c.values);
    ASSERT_TRUE(look);
    const RowLook* row = look->row(QLatin1String(c.row));
    ASSERT_NE(row, nullptr);
    if (c.caption)
        EXPECT_EQ(row->caption.value_or("(stays)"), QString::fromUtf8(c.caption));
    else
        EXPECT_FALSE(row->caption) << row->caption->toStdString();
    if (c.unit)
        EXPECT_EQ(row->unit.value_or("(stays)"), QString::fromUtf8(c.unit));
    else
        EXPECT_FALSE(row->unit);
    if (std::isnan(c.factor))
        EXPECT_FALSE(row->factor);
    else
        EXPECT_NEAR(row->factor.value_or(-1), c.factor, 1e-12);
    if (c.readOnly < 0)
        EXPECT_FALSE(row->readOnly);
    else
        EXPECT_EQ(row->readOnly.value_or(c.readOnly == 0), c.readOnly == 1);
    EXPECT_EQ(row->value, c.show);
}

INSTANTIATE_TEST_SUITE_P(
    Families, RowLookCaseTest,
    ::testing::Values(LookCase{"speedInput", "Control_VIN1", 1, Values::Keep, "AIN_VIN1_OP_UP",
                               "В.гран. Nr max", "об/мин", rpm, 0, ValueShow::Keep},
                      LookCase{"voltageInputKeepsCurrentCaptions", "Control_VIN2", 9,
                               Values::Reshow, "AIN_VIN2_OP_DOWN", nullptr, "%", 25600, 0,
                               ValueShow::Reshow},
                      LookCase{"tpMinusFixesHundred", "Control_CIN1", 10, Values::Reshow,
                               "AIN_CIN1_OP_UP", "В.гран. ТП max", "%", 655.36, 1,
                               ValueShow::Fixed},
                      LookCase{"inputWithoutCaseIsPlain", "Control_CIN2", 11, Values::Keep,
                               "AIN_CIN2_OP_UP", nullptr, nullptr, 1.0, 0, ValueShow::Keep},
                      LookCase{"stepCaption", "Control_Step", 6, Values::Keep, "Step5Nr", "Ст5К",
                               "", 256, -1, ValueShow::Keep},
                      LookCase{"accelWithoutCase", "Control_Accel", 11, Values::Reshow,
                               "DP_OgrNr_DOWN", nullptr, nullptr, 1.0, -1, ValueShow::Keep},
                      LookCase{"analogOutputCurrent", "AOUT_DAC1", 1, Values::Keep, "AOUT_KDAC1",
                               nullptr, "А", 0.2, -1, ValueShow::StoredTimes},
                      LookCase{"analogOutputWithoutCaseKeepsFactor", "AOUT_DAC2", 27, Values::Keep,
                               "AOUT_KDAC2", nullptr, nullptr, keeps, -1, ValueShow::StoredTimes},
                      LookCase{"pulseOutputSpeedReshown", "IMPOUT_PO2", 3, Values::Reshow,
                               "IMPOUT_KPO2", nullptr, "об/мин", 300, -1, ValueShow::Reshow}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RowLookTest, RulesLeaveRowsAlone) {
    struct Case {
        const char* label;
        int powerSize;
        const char* selector;
        int index;
        Values values;
    };
    const Case cases[] = {
        // The reference output followed the reference already when the units changed.
        {"referenceOutputAfterUnitChange", 4, "AOUT_DAC1", 7, Values::Reshow},
        // No current table entry for a power size past the table.
        {"noTableEntry", 12, "AOUT_DAC1", 1, Values::Keep},
        {"stepsWithoutCase", 4, "Control_Step", 11, Values::Keep},
        {"comparatorOnNothing", 4, "FUNC1_Val", 0, Values::Keep},
        {"notASelector", 4, "Nrmax1", 1, Values::Keep},
    };
    for (const Case& c : cases) {
        LookContext l(rulesFixture(SchemaType::Vic, c.powerSize));
        EXPECT_FALSE(l.choose(c.selector, c.index, c.values)) << c.label;
    }
}

TEST_F(RowLookTest, SelectorIsReadAsAnIndexIntoItsOwnList) {
    // The same choice at another place in another list, and an index past the list.
    SchemaFixture f = rulesFixture();
    f.main.replace(QStringLiteral("<Control_Step Type=\"5\" Items=\"###;Nr+;"),
                   QStringLiteral("<Control_Step Type=\"5\" Items=\"Ar+;###;Nr+;"));
    LookContext l(f);
    std::optional<FamilyLook> look = l.choose("Control_Step", 0, Values::Keep);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->row("Step0Nr")->caption.value_or(""), "Ст0Ar");
    look = l.choose("Control_Step", 2, Values::Keep);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->row("Step0Nr")->caption.value_or(""), "Ст0Nr");
    EXPECT_FALSE(l.choose("Control_Step", 40, Values::Keep));
    // What a row might show has no say: the document holds the index.
    l.doc.setInteger(QStringLiteral("Control_Step"), 2);
    l.doc.element(QStringLiteral("Control_Step")).setAttribute(QStringLiteral("Name"), "M+");
    look = DependentRules::look(l.ctx, QStringLiteral("Control_Step"), Values::Keep);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->row("Step0Nr")->unit.value_or(""), "об/мин");
}

TEST_F(RowLookTest, ComparatorOffersEvaluationAndConvertsToRatedPercent) {
    LookContext l(rulesFixture()); // Isnom1 20, Usnom1 380
    struct Case {
        int index;
        const char* choices;
        const char* value;
        bool isDefault;
        double convert; // NaN: no conversion
    };
    const Case cases[] = {
        {1, "sign;abs", "", false, keeps}, // ТП
        {3, "abs", "abs", true, 0.2},      // Is
        {7, "abs", "abs", true, 3.8},      // Us
        {8, "sign", "sign", false, keeps}, // D
        {10, "abs", "abs", false, keeps},  // Fs
    };
    for (const Case& c : cases) {
        const std::optional<FamilyLook> look = l.choose("FUNC3_Val", c.index, Values::Keep);
        ASSERT_TRUE(look) << c.index;
        ASSERT_TRUE(look->choice);
        EXPECT_EQ(look->choice->name, "FUNC3_Eval");
        EXPECT_EQ(look->choice->choices.join(';'), QString::fromUtf8(c.choices)) << c.index;
        EXPECT_EQ(look->choice->value, QString::fromUtf8(c.value)) << c.index;
        EXPECT_EQ(look->choice->valueIsDefault, c.isDefault) << c.index;
        for (const char* row : {"FUNC3_Level", "FUNC3_Hyst"}) {
            const RowLook* r = look->row(QLatin1String(row));
            ASSERT_NE(r, nullptr);
            if (std::isnan(c.convert))
                EXPECT_FALSE(r->convert) << c.index;
            else
                EXPECT_NEAR(r->convert.value_or(-1), c.convert, 1e-12) << c.index;
        }
        EXPECT_EQ(look->memory, FactorMemory::Output);
        EXPECT_EQ(look->memoryKey, "FUNC3");
    }
}

TEST_F(RowLookTest, SpeedSettingsOnlyWhereTheDocumentHasANumber) {
    SchemaFixture f = rulesFixture();
    f.main += QStringLiteral("<TR_DOWNmax2 Type=\"3\" DecPl=\"0\">fast</TR_DOWNmax2>\n");
    LookContext l(f);
    const FamilyLook look = DependentRules::speedSettingsLook(l.ctx);
    ASSERT_NE(look.row("TR_UPmax3"), nullptr);
    EXPECT_NEAR(look.row("TR_UPmax3")->factor.value_or(0), rpm, 1e-12);
    EXPECT_EQ(look.row("TR_UPmax3")->value, ValueShow::StoredTimes);
    EXPECT_NE(look.row("ZI_Nr_2zone1"), nullptr);
    EXPECT_EQ(look.row("TR_DOWNmax2"), nullptr); // not a number
    EXPECT_EQ(look.row("TR_DOWNmax1"), nullptr); // not in the document
}

} // namespace
