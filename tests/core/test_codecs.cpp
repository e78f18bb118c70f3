#include "core/codecs.h"
#include "core/number_text.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace {

RegisterRow makeRow(const char* flags, double scale, const char* name2 = "X") {
    RegisterRow row;
    row.flags = QString::fromLatin1(flags);
    row.scale = scale;
    row.scaleEmpty = false;
    row.name2 = QString::fromLatin1(name2);
    return row;
}

struct SingleCase {
    const char* what;
    const char* flags;
    double scale;
    int word;
    double expected;
};

} // namespace

TEST(CodecDecode, SingleRegisterCases) {
    const SingleCase cases[] = {
        {"index coding reads 0 as 1", "0010001000", 0.0, 0, 1.0},
        {"signed byte, bit 7 set", "0110000000", 0.1, 0x00F6, -1.0},
        {"signed byte, bit 7 clear", "0110000000", 0.1, 0x0010, 1.6},
        {"signed word", "0100100000", 0.01, 0xFF38, -2.0},
        {"unsigned word", "0000100000", 0.01, 0xFF38, 653.36},
        {"sign-extended input", "0000100000", 0.01, -200, 653.36},
    };
    for (const SingleCase& c : cases) {
        EXPECT_NEAR(Codec::decodeSingle(c.word, makeRow(c.flags, c.scale)), c.expected, 1e-9)
            << c.what;
    }
}

TEST(CodecDecode, Pairs) {
    const RegisterRow zadanie = makeRow("1101000000", 1.0);
    const RegisterRow zadanieFr = makeRow("1000100000", 1.52587890625e-05);
    EXPECT_DOUBLE_EQ(Codec::decodePair(0x0001, 0x8000, zadanie, zadanieFr), 1.5);
    EXPECT_DOUBLE_EQ(Codec::decodePair(0xFFFF, 0x8000, zadanie, zadanieFr), -0.5);
    const RegisterRow work = makeRow("1001000000", 65536.0);
    const RegisterRow workFr = makeRow("1000100000", 1.0);
    EXPECT_DOUBLE_EQ(Codec::decodePair(0x0002, 0x0003, work, workFr), 131075.0);
}

TEST(CodecEncode, SingleAndPair) {
    const RegisterRow set = makeRow("0010001000", 0.0, "CurrParamSet");
    EXPECT_EQ(Codec::encodeSingle(4, set), 3);
    EXPECT_EQ(Codec::encodeSingle(-2.0, makeRow("0100100000", 0.01)), 0xFF38);
    // Ties go to the even count: 0.125 / 0.01 = 12.5 -> 12.
    EXPECT_EQ(Codec::encodeSingle(0.125, makeRow("0010101100", 0.01)), 12);
    EXPECT_EQ(Codec::encodeSingle(0.135, makeRow("0010101100", 0.01)), 14);
    // Out of range is cut to 16 bits.
    EXPECT_EQ(Codec::encodeSingle(65537, makeRow("0010101100", 1.0)), 1);

    const auto words = Codec::encodePair(-0.5, makeRow("1000100000", 1.52587890625e-05));
    EXPECT_EQ(words.first, 0xFFFF);
    EXPECT_EQ(words.second, 0x8000);
}

// Whether a value may be sent: what fits goes out and reads back as given; what does not
// would be cut to another number (a gain of 1e10 became 0x1000, a nan became 0).
TEST(CodecFits, ValuesOutsideTheRegisterAreRefused) {
    struct FitCase {
        const char* what;
        const char* flags;
        double scale;
        double value;
        bool fits;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const FitCase cases[] = {
        {"unsigned word at its top", "0010101100", 0.01, 655.35, true},
        {"unsigned word above its top", "0010101100", 0.01, 655.36, false},
        {"unsigned word below 0", "0010101100", 0.01, -0.01, false},
        {"huge gain", "0010101100", 0.01, 1e10, false},
        {"nan", "0010101100", 0.01, nan, false},
        {"infinity", "0010101100", 0.01, inf, false},
        {"signed word at its bottom", "0100100000", 0.01, -327.68, true},
        {"signed word below its bottom", "0100100000", 0.01, -327.69, false},
        {"signed byte in range", "0110000000", 0.1, -12.8, true},
        {"signed byte out of range", "0110000000", 0.1, 12.8, false},
        {"index coding, last choice", "0010001000", 0.0, 32768, true},
        {"index coding, past it", "0010001000", 0.0, 32769, false},
        {"rounding stays inside", "0010101100", 1.0, 65535.4, true},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(Codec::fitsSingle(c.value, makeRow(c.flags, c.scale)), c.fits) << c.what;

    const RegisterRow fraction = makeRow("1000100000", 1.52587890625e-05);
    EXPECT_TRUE(Codec::fitsPair(32767.9, fraction));
    EXPECT_TRUE(Codec::fitsPair(-32768.0, fraction));
    EXPECT_FALSE(Codec::fitsPair(32768.0, fraction)) << "the pair's high word is signed";
    EXPECT_FALSE(Codec::fitsPair(1e10 / 9.5492965855, fraction));
    EXPECT_FALSE(Codec::fitsPair(nan, fraction));
}

TEST(CodecSpeedFactor, OnlySioSpeedSettings) {
    const RegisterRow nrmax = makeRow("0010101100", 0.03125, "Nrmax1");
    EXPECT_DOUBLE_EQ(
        Codec::decodeSingle(400, nrmax) * Codec::speedFactor("Nrmax1", SchemaType::Sio), 50.0);
    EXPECT_DOUBLE_EQ(
        Codec::decodeSingle(400, nrmax) * Codec::speedFactor("Nrmax1", SchemaType::Vic), 12.5);
    EXPECT_EQ(Codec::speedFactor("ZI_Nr_2zone4", SchemaType::Sio), 4);
    EXPECT_EQ(Codec::speedFactor("RS_L_ogr_2zone2", SchemaType::Sio), 4);
    EXPECT_EQ(Codec::speedFactor("Nrnom3", SchemaType::Sio), 4);
    EXPECT_EQ(Codec::speedFactor("Nrmax5", SchemaType::Sio), 1);
    EXPECT_EQ(Codec::speedFactor("Nrmax", SchemaType::Sio), 1);
    EXPECT_EQ(Codec::speedFactor("Isnom1", SchemaType::Sio), 1);
}

class NumberTextLocale : public ::testing::TestWithParam<QLocale::Language> {
protected:
    void SetUp() override {
        saved = QLocale();
        QLocale::setDefault(GetParam() == QLocale::Russian
                                ? QLocale(QLocale::Russian, QLocale::Russia)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_P(NumberTextLocale, ReadsEitherSeparator) {
    bool ok = false;
    EXPECT_DOUBLE_EQ(NumberText::toNumber("3.5", &ok), 3.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(NumberText::toNumber("3,5", &ok), 3.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(NumberText::toNumber("   ", &ok), 0.0);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(NumberText::toNumber("-1.52587890625e-05", &ok), -1.52587890625e-05);
    EXPECT_TRUE(ok);
    NumberText::toNumber("abc", &ok);
    EXPECT_FALSE(ok);
    NumberText::toNumber("1.000.5", &ok);
    EXPECT_FALSE(ok);
}

TEST_P(NumberTextLocale, WritesLocaleSeparatorAndReadsBack) {
    const QString sep = GetParam() == QLocale::Russian ? "," : ".";
    EXPECT_EQ(NumberText::fromNumber(1234567.25), "1234567" + sep + "25");
    EXPECT_EQ(NumberText::fromNumber(0.1), "0" + sep + "1");
    EXPECT_EQ(NumberText::fromNumber(-3), "-3");
    for (double v : {0.1, 1.0 / 3.0, 653.36, 1e-7, 123456789012.5, -0.0001}) {
        bool ok = false;
        EXPECT_NEAR(NumberText::toNumber(NumberText::fromNumber(v), &ok), v, std::abs(v) * 1e-14);
        EXPECT_TRUE(ok);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberTextLocale,
                         ::testing::Values(QLocale::Russian, QLocale::English));

TEST(NumberTextMisc, BitsAndRounding) {
    EXPECT_EQ(NumberText::bitsToText(5, 8), "00000101");
    EXPECT_EQ(NumberText::bitsToText(0xFF, 8), "11111111");
    EXPECT_EQ(NumberText::bitsToText(0x100, 8), "00000000");
    EXPECT_DOUBLE_EQ(NumberText::roundHalfEven(2.5), 2.0);
    EXPECT_DOUBLE_EQ(NumberText::roundHalfEven(3.5), 4.0);
    EXPECT_DOUBLE_EQ(NumberText::roundHalfEven(-2.5), -2.0);
    EXPECT_DOUBLE_EQ(NumberText::roundHalfEven(1.25, 1), 1.2);
    EXPECT_DOUBLE_EQ(NumberText::roundHalfEven(1.35, 1), 1.4);
    EXPECT_DOUBLE_EQ(NumberText::roundHalfEven(104.72 * 30 / M_PI, 0), 1000.0);
}
