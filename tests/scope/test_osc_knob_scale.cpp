// Scale-code lines read into position records, under a comma and a point locale.
#include "scope/osc_knob_scale.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Sets the default locale for a block and puts English back at its end, also when a failed ASSERT
// leaves the test. It does not remember the locale before it, so an inner scope would leave
// English to the rest of an outer one.
struct LocaleScope {
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

} // namespace

// The real value is the value times ten to the exponent: 5 and -3 give 0.005. Sizes start from the
// 12 passed in, and signed ones add up in order: 8 and then +1 give 9. Tags are read in either
// case, unknown ones are passed over, and a number that cannot be read leaves 0, or 12 for the
// font.
TEST(OscKnobScaleCode, LinesReadIntoRecordsAndMarks) {
    const struct {
        const char* line;
        double value, exponent, real;
        const char* dimension;
        const char* hint;
        bool shortMark, noLabel, rotated;
        int x, y, font;
    } cases[] = {
        {"#v=0,5  #h=set 9  #d=с #s #p", 0.5, 0, 0.5, "с", "set 9", true, true, false, 0, 0, 12},
        {"#v=5  #h=set ±5mV  #e=-3 #d= mV #s #p", 5, -3, 0.005, "mV", "set ±5mV", true, true, false,
         0, 0, 12},
        {"#v=10 #h=set 10 #y=-4 #x=+3", 10, 0, 10, "", "set 10", false, false, false, 3, -4, 12},
        {"text before #V=2 #E=1 #R #F=+2", 2, 1, 20, "", "", false, false, true, 0, 0, 14},
        {"#v=1 #f=-3", 1, 0, 1, "", "", false, false, false, 0, 0, 9},
        {"#v=1 #f=8 #f=+1", 1, 0, 1, "", "", false, false, false, 0, 0, 9},
        {"#vabc #e=x #x=1,5 #f= #y=", 0, 0, 0, "", "", false, false, false, 0, 0, 12},
        {"#q=7 #v7 # #1=3 #h", 7, 0, 7, "", "", false, false, false, 0, 0, 12},
        {"", 0, 0, 0, "", "", false, false, false, 0, 0, 12},
    };
    LocaleScope scope(russian);
    for (const auto& c : cases) {
        const OscKnobScaleLine line = OscKnobScale::parse(QString::fromUtf8(c.line), 12);
        // Adds the line's text to each failure below, which would otherwise not tell the cases
        // apart.
        SCOPED_TRACE(c.line);
        EXPECT_DOUBLE_EQ(line.record.value, c.value);
        EXPECT_DOUBLE_EQ(line.record.exponent, c.exponent);
        EXPECT_DOUBLE_EQ(line.record.realValue, c.real);
        EXPECT_EQ(line.record.dimension, QString::fromUtf8(c.dimension));
        EXPECT_EQ(line.record.hint, QString::fromUtf8(c.hint));
        EXPECT_EQ(line.shortMark, c.shortMark);
        EXPECT_EQ(line.noLabel, c.noLabel);
        EXPECT_EQ(line.rotated, c.rotated);
        EXPECT_EQ(line.offsetX, c.x);
        EXPECT_EQ(line.offsetY, c.y);
        EXPECT_EQ(line.fontSize, c.font);
    }
}

TEST(OscKnobScaleCode, EitherDecimalSeparatorReadsInEitherLocale) {
    for (const QLocale& locale : {russian, english}) {
        LocaleScope scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        EXPECT_DOUBLE_EQ(OscKnobScale::parse(QStringLiteral("#v=0,25"), 12).record.value, 0.25);
        EXPECT_DOUBLE_EQ(OscKnobScale::parse(QStringLiteral("#v=0.25"), 12).record.value, 0.25);
        // The exponent takes a comma as well: 2 * 10^-1 = 0.2.
        EXPECT_DOUBLE_EQ(OscKnobScale::parse(QStringLiteral("#v=2 #e=-1,0"), 12).record.realValue,
                         0.2);
    }
}

// Shortest means no trailing zeros and no group separator: 10 stays "10" and 1000 is not "1,000".
TEST(OscKnobScaleCode, ValueTextIsShortestInTheUsersFormat) {
    {
        LocaleScope scope(russian);
        EXPECT_EQ(OscKnobScale::valueText(0.1), QStringLiteral("0,1"));
        EXPECT_EQ(OscKnobScale::valueText(2.5), QStringLiteral("2,5"));
        EXPECT_EQ(OscKnobScale::valueText(10), QStringLiteral("10"));
    }
    // The block above has ended, and its scope has set English again.
    EXPECT_EQ(OscKnobScale::valueText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(OscKnobScale::valueText(1000), QStringLiteral("1000"));
}
