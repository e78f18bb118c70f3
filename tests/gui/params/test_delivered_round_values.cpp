// The delivered templates store speeds and angles so exactly that a new schema shows the round
// numbers they stand for (1500 об/мин, not 1499,99968793386), in the tree and in the range
// and default cells, before and after the trees apply their rules.
#include "support/schema_fixture.h"

#include "core/number_text.h"
#include "gui/params/param_tree.h"
#include "params/cell_text.h"
#include "params/row_content.h"
#include "params/tree_columns.h"

#include <QDomElement>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const char* const templates[] = {"def_SIO.stp", "def_VIC.stp", "def_VSC.stp", "def_VIO.stp"};

// Stored units the trees convert for display.
bool isConvertedUnit(const QString& unit) {
    static const QStringList units = {QStringLiteral("об/мин"), QStringLiteral("Гц"),
                                      QStringLiteral("рад/с"), QStringLiteral("рад"),
                                      QStringLiteral("гр")};
    return units.contains(unit);
}

// Integer part of a 16.16 drive register: the widest bound a speed setting can have.
constexpr double driveBound = 32767;

// True when the value is, to the precision a double carries, a number with at most two
// decimals: 1500 and 1450 and 12,5 are; 1499,99968793386 is not.
bool isRound(double value) {
    const double hundredths = std::round(value * 100.0);
    return std::abs(value * 100.0 - hundredths) <= 1e-9 * std::max(1.0, std::abs(value * 100.0));
}

// The texts the tree shows for a converted number: value, default, both range limits. Each
// must be the round number itself (its text equals the text of the rounded value).
struct Shown {
    QString what;
    QString text;
};

QList<Shown> shownNumbers(const ParameterRow* row) {
    QList<Shown> out{{QStringLiteral("value"), row->text(clnValue)},
                     {QStringLiteral("default"), row->text(clnDefault)}};
    const QString range = row->text(clnRange);
    const QStringList limits = range.section(QStringLiteral(" , "), 0, 0)
                                   .split(QStringLiteral(" .. "), Qt::SkipEmptyParts);
    if (limits.size() == 2) {
        out.append({QStringLiteral("min"), limits.at(0)});
        out.append({QStringLiteral("max"), limits.at(1)});
    }
    return out;
}

class DeliveredRoundValues : public ::testing::TestWithParam<const char*> {};

TEST_P(DeliveredRoundValues, EveryConvertedNumberShowsTheRoundNumberItStandsFor) {
    LocaleScope locale(QLocale(QLocale::Russian, QLocale::Russia));
    QFile file(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/") + QLatin1String(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam();
    const QByteArray xml = file.readAll();
    SchemaDocument probe;
    ASSERT_TRUE(probe.loadData(xml));
    const BuiltSchema s = buildSchemaFromXml(xml, probe.schemaType());
    ASSERT_TRUE(s.ok) << GetParam() << ": " << s.error.toStdString();

    int converted = 0;
    for (QDomElement e = s.doc->body().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("Type")) != QLatin1String("3") ||
            !isConvertedUnit(e.attribute(QStringLiteral("Unit"))))
            continue;
        const std::string name = e.tagName().toStdString();
        ParameterRow* row = s.row(e.tagName());
        if (!row)
            row = s.row(e.tagName(), TreeKind::Monitor);
        ASSERT_NE(row, nullptr) << GetParam() << " " << name;
        ++converted;
        const double factor = RowContent::factor(row);

        // What the document holds, converted exactly as the tree converts it.
        struct Stored {
            const char* what;
            QString text;
        };
        const Stored stored[] = {{"value", s.doc->value(e.tagName())},
                                 {"default", e.attribute(QStringLiteral("Def"))},
                                 {"min", e.attribute(QStringLiteral("Min"))},
                                 {"max", e.attribute(QStringLiteral("Max"))}};
        for (const Stored& v : stored) {
            if (v.text.isEmpty())
                continue;
            bool ok = false;
            const double number = NumberText::toNumber(v.text, &ok);
            ASSERT_TRUE(ok) << GetParam() << " " << name << " " << v.what;
            // The rows a selector family re-purposes are bounded by what the drive's 16.16
            // register holds, which stands for no speed figure.
            if (std::abs(number) == driveBound)
                continue;
            EXPECT_TRUE(isRound(number * factor))
                << GetParam() << " " << name << " " << v.what << ": " << v.text.toStdString()
                << " x " << factor << " = "
                << QString::number(number * factor, 'g', 15).toStdString();
        }
        for (const Shown& shown : shownNumbers(row)) {
            if (shown.text.isEmpty())
                continue;
            bool ok = false;
            const double number = NumberText::toNumber(shown.text, &ok);
            ASSERT_TRUE(ok) << GetParam() << " " << name << " " << shown.what.toStdString();
            if (std::abs(number) == std::round(driveBound * factor * 100.0) / 100.0)
                continue;
            EXPECT_EQ(shown.text, CellText::number(std::round(number * 100.0) / 100.0))
                << GetParam() << " " << name << " " << shown.what.toStdString();
        }
    }
    // The check above must have had rows to look at: every template has speeds.
    EXPECT_GT(converted, 20) << GetParam();
}

TEST(DeliveredRoundValues, TheTellingSpeedsReadAsTheirRevolutionsPerMinute) {
    LocaleScope locale(QLocale(QLocale::Russian, QLocale::Russia));
    struct Case {
        const char* file;
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"def_VIC.stp", "TR_UPmax1", "1500"},    {"def_VIC.stp", "TR_DOWNmax1", "-1500"},
        {"def_VIC.stp", "ZI_Nr_2zone1", "1500"}, {"def_VIC.stp", "Nrmax1", "1500"},
        {"def_VIC.stp", "Nrnom1", "1450"},       {"def_VSC.stp", "Nrmax1", "3000"},
        {"def_SIO.stp", "TR_UPmax2", "1500"},    {"def_VIO.stp", "RS_L_ogr_2zone3", "1500"},
    };
    for (const Case& c : cases) {
        QFile file(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/") + QLatin1String(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        const QByteArray xml = file.readAll();
        SchemaDocument probe;
        ASSERT_TRUE(probe.loadData(xml));
        const BuiltSchema s = buildSchemaFromXml(xml, probe.schemaType());
        ASSERT_TRUE(s.ok) << c.file;
        EXPECT_EQ(s.cell(QLatin1String(c.name), clnValue), QLatin1String(c.shown))
            << c.file << " " << c.name;
        // Stored to 15 significant digits: the stored value itself is no rounded 157,0796.
        const double exact = std::abs(s.number(QLatin1String(c.name))) * 30.0 / M_PI;
        EXPECT_NEAR(exact, std::abs(QString::fromLatin1(c.shown).toDouble()), 1e-9)
            << c.file << " " << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, DeliveredRoundValues, ::testing::ValuesIn(templates),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param).mid(4, 3).toStdString();
                         });

} // namespace
