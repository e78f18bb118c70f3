// Schemas made to hurt the tree build: chains of rows thousands of levels deep, choice indexes
// no int holds, and reference limits that are not finite.
#include "support/schema_fixture.h"

#include "gui/params/param_tree.h"
#include "params/param_tree_builder.h"
#include "params/reference_state.h"
#include "params/tree_columns.h"

#include "params/parameter_row.h"
#include <QLocale>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// `count` rows, each the child of the one before; the first is a child of `top`.
QString rowChain(const QString& prefix, const QString& top, int count) {
    QString xml;
    QString parent = top;
    for (int i = 1; i <= count; ++i) {
        const QString name = prefix + QString::number(i);
        xml += QStringLiteral("<%1 Type=\"4\" Parent=\"%2\">v</%1>\n").arg(name, parent);
        parent = name;
    }
    return xml;
}

int levelOf(const ParameterRow* row) {
    int level = 0;
    for (; row; row = row->parent())
        ++level;
    return level;
}

} // namespace

TEST(HostileSchemas, RowsDeeperThanTheBoundFailTheBuild) {
    // The section's heading row (Params, Monitor) is level 1, so a chain of n rows below it
    // reaches level n + 1.
    const int deepest = ParamTreeBuilder::MaxRowDepth;
    struct Case {
        const char* label;
        bool monitor;
        int chain;
        bool builds;
    };
    const Case cases[] = {
        {"mainAtBound", false, deepest - 1, true},   {"mainPastBound", false, deepest, false},
        {"mainThirtyThousand", false, 30000, false}, {"monitorAtBound", true, deepest - 1, true},
        {"monitorPastBound", true, deepest, false},  {"monitorThirtyThousand", true, 30000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SchemaFixture f;
        const QString top = c.monitor ? QStringLiteral("Monitor") : QStringLiteral("Params");
        const QString chain = rowChain(QStringLiteral("C"), top, c.chain);
        // A row placed beside the deepest one stays on its level.
        const QString beside =
            QStringLiteral("<Beside Type=\"4\" Prev=\"C%1\">b</Beside>\n").arg(deepest - 1);
        (c.monitor ? f.monitor : f.main) = chain + beside;
        const BuiltSchema s = buildSchema(f);
        EXPECT_EQ(s.ok, c.builds) << s.error.toStdString();
        const TreeKind kind = c.monitor ? TreeKind::Monitor : TreeKind::Main;
        if (c.builds) {
            EXPECT_EQ(levelOf(s.row(QStringLiteral("C%1").arg(c.chain), kind)), deepest);
            EXPECT_EQ(levelOf(s.row(QStringLiteral("Beside"), kind)), deepest);
        } else {
            // The first row that would go too deep is named, and the tree is left empty.
            EXPECT_TRUE(s.error.startsWith(QStringLiteral("C%1:").arg(deepest)))
                << s.error.toStdString();
            EXPECT_TRUE(s.error.contains(QString::number(deepest))) << s.error.toStdString();
            EXPECT_EQ(s.editor->rows(kind)->topLevelCount(), 0);
        }
    }
}

// A whole index past the list is what a receive leaves when the drive knows more choices than
// the template; such a file must open again, showing no line. Anything no int holds fails.
TEST(HostileSchemas, AChoiceIndexThatIsNoWholeIntFailsTheBuild) {
    struct Case {
        const char* text;
        bool builds;
        const char* shown;
    };
    const Case cases[] = {
        {"0", true, "A"},
        {"2", true, "C"},
        {"", true, "A"},
        {"3", true, ""},
        {"-1", true, ""},
        {"1e10", false, nullptr},
        {"inf", false, nullptr},
        {"-inf", false, nullptr},
        {"nan", false, nullptr},
        {"2147483648", false, nullptr},
        {"-2147483649", false, nullptr},
        {"1.5", false, nullptr},
        {"abc", false, nullptr},
    };
    for (const bool monitor : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (monitor ? " monitor" : " main"));
            SchemaFixture f;
            const QString row =
                QStringLiteral("<Choice Type=\"5\" Items=\"A;B;C\">%1</Choice>\n").arg(c.text);
            (monitor ? f.monitor : f.main) = row;
            const BuiltSchema s = buildSchema(f);
            EXPECT_EQ(s.ok, c.builds) << s.error.toStdString();
            if (c.builds) {
                EXPECT_EQ(s.cell(QStringLiteral("Choice"), clnValue,
                                 monitor ? TreeKind::Monitor : TreeKind::Main),
                          QString::fromUtf8(c.shown));
            } else {
                EXPECT_TRUE(s.error.startsWith(QStringLiteral("Choice:"))) << s.error.toStdString();
            }
        }
    }
}

TEST(HostileSchemas, ChoiceIndexesNoIntHoldsShowNoLine) {
    // A value written from outside (a transfer, a monitoring pass) that names no choice shows
    // an empty line, however large it is; one that is no whole number is a failed conversion
    // and the row keeps its line.
    SchemaFixture f;
    f.main = QStringLiteral("<Choice Type=\"5\" Items=\"A;B;C\">1</Choice>\n");
    f.monitor = QStringLiteral("<MChoice Type=\"5\" Items=\"A;B;C\">1</MChoice>\n");
    BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"2", "C"},          {"3", ""},  {"-1", ""},   {"1e10", ""}, {"1", "B"},
        {"inf", ""},         {"1", "B"}, {"-inf", ""}, {"1", "B"},   {"2147483648", ""},
        {"-2147483649", ""}, {"1", "B"}, {"1.5", "B"}, {"nan", "B"}, {"abc", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        s.doc->setValue(QStringLiteral("Choice"), QLatin1String(c.text));
        s.editor->syncRowFromXml(TreeKind::Main, QStringLiteral("Choice"));
        EXPECT_EQ(s.cell(QStringLiteral("Choice"), clnValue), QString::fromUtf8(c.shown));
        s.doc->setValue(QStringLiteral("MChoice"), QLatin1String(c.text));
        s.editor->refreshMonitorValues();
        EXPECT_EQ(s.cell(QStringLiteral("MChoice"), clnValue, TreeKind::Monitor),
                  QString::fromUtf8(c.shown));
    }
}

TEST(HostileSchemas, ReferenceLimitsFallBackToTheSettingsOwnLimits) {
    LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const double rpm = 30.0 / M_PI;
    struct Case {
        const char* label;
        int type;
        const char* nrmax;  // Nrmax1 (speed reference of types 2..4)
        const char* limits; // attributes of Nrmax1 or Fsmax1
        const char* fsmax;  // Fsmax1 (SIO)
        const char* zp;     // Zp1 (SIO)
        double maximum;     // expected maximum; NAN: as before the build (0)
    };
    const char* const nrmaxLimits = R"(Min="0" Max="314.1592653589793")";
    const char* const fsmaxLimits = R"(Min="0" Max="100")";
    const Case cases[] = {
        {"nrmaxPlain", 2, "157.07963267948966", nrmaxLimits, "50", "2", 1500},
        {"nrmaxNan", 2, "nan", nrmaxLimits, "50", "2", 3000},
        {"nrmaxHuge", 2, "1e300", nrmaxLimits, "50", "2", 3000},
        {"nrmaxInf", 2, "inf", nrmaxLimits, "50", "2", 3000},
        {"nrmaxMinusHuge", 2, "-1e300", nrmaxLimits, "50", "2", 0},
        {"nrmaxInfNoLimits", 2, "inf", "", "50", "2", NAN},
        {"nrmaxNanNoLimits", 2, "nan", "", "50", "2", NAN},
        {"fsmaxNan", 1, "0", fsmaxLimits, "nan", "2", 3000},
        {"fsmaxHuge", 1, "0", fsmaxLimits, "1e300", "2", 3000},
        {"fsmaxInfNoLimits", 1, "0", "", "inf", "2", NAN},
        {"zpTiny", 1, "0", fsmaxLimits, "50", "1e-320", NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SchemaFixture f;
        f.schemaType = SchemaTypes::fromCode(c.type);
        const bool sio = f.schemaType == SchemaType::Sio;
        // Plain values, not rows: the reference reads the document whatever the tree shows.
        f.main = QStringLiteral("<TR_Ena1>0</TR_Ena1><TR_In1>0</TR_In1><RS_Ena1>1</RS_Ena1>\n"
                                "<Nrmax1 %1>%2</Nrmax1><Fsmax1 %3>%4</Fsmax1><Zp1>%5</Zp1>\n")
                     .arg(sio ? "" : c.limits, c.nrmax, sio ? c.limits : "", c.fsmax, c.zp);
        const BuiltSchema s = buildSchema(f);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        const ReferenceState& r = s.editor->referenceState();
        EXPECT_NEAR(r.factor, rpm, 1e-12);
        const double expected = std::isnan(c.maximum) ? ReferenceState().maximum : c.maximum;
        EXPECT_EQ(r.maximum, expected);
        EXPECT_EQ(r.minimum, -expected);
        EXPECT_EQ(r.sliderMaximum, static_cast<int>(expected));
        EXPECT_EQ(r.sliderMinimum, -r.sliderMaximum);
        EXPECT_GE(r.sliderTick, 1);
    }
}

TEST(HostileSchemas, SliderOfAnEnormousMaximumSaturates) {
    struct Case {
        double maximum;
        int slider;
    };
    const Case cases[] = {
        {1e300, INT_MAX},          {-1e300, -INT_MAX}, {2147483648.0, INT_MAX},
        {-2147483648.0, -INT_MAX}, {1500.4, 1500},     {-2.5, -2},
    };
    for (const Case& c : cases) {
        ReferenceState r;
        r.setMaximum(c.maximum);
        EXPECT_EQ(r.maximum, c.maximum);
        EXPECT_EQ(r.sliderMaximum, c.slider) << c.maximum;
        EXPECT_EQ(r.sliderMinimum, -c.slider) << c.maximum;
        EXPECT_GE(r.sliderTick, 1) << c.maximum;
    }
    // A maximum that is no number leaves the reference as it was.
    ReferenceState r;
    r.setMaximum(100);
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        r.setMaximum(bad);
        EXPECT_EQ(r.maximum, 100);
        EXPECT_EQ(r.sliderMaximum, 100);
        EXPECT_EQ(r.sliderTick, 20);
    }
}
