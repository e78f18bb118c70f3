#include "link/connection_settings.h"
#include "link/identification.h"
#include "link/trip_codes.h"

#include <gtest/gtest.h>

namespace {
// Packs text two characters per register, low byte first, as the drive sends it.
QVector<int> registersOf(const QByteArray& text) {
    QVector<int> regs;
    for (int i = 0; i < text.size(); i += 2) {
        const int low = static_cast<unsigned char>(text[i]);
        const int high = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        regs << (low | high << 8);
    }
    while (regs.size() < 7)
        regs << 0;
    return regs;
}
} // namespace

TEST(Identification, TextFromRegisters) {
    EXPECT_EQ(Identification::text(registersOf("VIC-032-060315")), "VIC-032-060315");
    // A register with a zero byte adds nothing; later characters shift left.
    QVector<int> regs = registersOf("VIC-032-060315");
    regs[1] = 0x2D00;
    EXPECT_EQ(Identification::text(regs), "VI032-060315");
    EXPECT_EQ(Identification::text(registersOf("SIO-0")), "SIO-");
}

TEST(Identification, CheckAgainstSchema) {
    struct Case {
        const char* text;
        int type;
        int size;
        Identification::Result expected;
    };
    using R = Identification::Result;
    const Case cases[] = {
        {"VIC-032-060315", 2, 4, R::Match},
        {"VIC_032-060315", 2, 4, R::Match}, // the fourth character is not compared
        {"VIC-032-060315", 4, 4, R::WrongType},
        {"VIC-032-060315", 2, 3, R::WrongSize},
        {"VSC-005-01", 3, 1, R::Match},
        {"VSC-010-01", 3, 1, R::WrongSize},
        {"SIO-160-01", 1, 9, R::Match},
        {"SIO-160-01", 1, 10, R::WrongSize}, // a size without a code never matches
        {"VSO-005-01", 5, 1, R::WrongType},  // the drive identifies only the four types
        {"", 2, 4, R::WrongType},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Identification::check(c.text, SchemaTypes::fromCode(c.type), c.size), c.expected)
            << c.text;
}

TEST(TripCodes, Texts) {
    EXPECT_EQ(tripCodeText(1), "O#####");
    EXPECT_EQ(tripCodeText(12), "####T#");
    EXPECT_EQ(tripCodeText(20), "####I#");
    for (int code : {0, 16, 21, -1, 1000})
        EXPECT_EQ(tripCodeText(code), "######") << code;
}
