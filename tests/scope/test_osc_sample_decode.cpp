// What a result of request 51 becomes: 32-bit pairs, signed words and bytes, unsigned words,
// and a row without a scale.
#include "core/register_map.h"
#include "scope/osc_sample_decode.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    int addr;
    const char* flags;
    const char* name;
    const char* scale; // nullptr: no Scale field
};

// High word of a pair, its low word, then 16-bit rows of every kind.
const Row rows[] = {
    {8300, "1101000000", "Pair", "32768"},  // 65536 * 0.5
    {8301, "1010100000", "Pair_fr", "0.5"}, // its low word
    {8302, "0001000000", "UPair", "32768"}, // a pair whose sign flag is off
    {8303, "0010100000", "UPair_fr", "0.5"},
    {8304, "0100000000", "Byte", "0.1"},      // signed, neither pair half nor word-sized
    {8305, "0100100000", "Word", "0.01"},     // signed word
    {8306, "0000100000", "UWord", "0.001"},   // unsigned word
    {8307, "0000000000", "UByte", "1"},       // unsigned, not word-sized
    {8308, "0100100000", "NoScale", nullptr}, // scale 0
    {8309, "0100100000", "ZeroScale", "0"},
};

RegisterMap makeMap() {
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\">"
                     "<METADATA><PARAMS AUTOINCVALUE=\"20\"/></METADATA><ROWDATA>";
    int id = 1;
    for (const Row& r : rows) {
        xml += "<ROW RowState=\"4\" ID=\"" + QByteArray::number(id++) + "\" Addr=\"" +
               QByteArray::number(r.addr) + "\" IsBit=\"0\" Flags=\"" + r.flags + "\" Name=\"" +
               r.name + "\" Name2=\"" + r.name + "\"";
        if (r.scale)
            xml += QByteArray(" Scale=\"") + r.scale + "\"";
        xml += "/>";
    }
    xml += "</ROWDATA></DATAPACKET>\n";
    RegisterMap map;
    QString error;
    EXPECT_TRUE(map.loadFromData(xml, &error)) << error.toStdString();
    return map;
}

} // namespace

TEST(OscSampleDecode, ValuesFollowTheRowsFlagsAndScales) {
    const RegisterMap map = makeMap();
    ASSERT_TRUE(map.isLoaded());
    struct Case {
        const char* name;
        int first;
        int second;
        double expected;
    };
    const Case cases[] = {
        // High word signed, low word unsigned, each with its own row's scale.
        {"Pair", 0xFFFF, 0x0001, -65536 * 0.5 + 1 * 0.5},
        {"Pair", 0x0001, 0xFFFF, 32768 + 65535 * 0.5},
        {"UPair", 0xFFFF, 0x0001, -65536 * 0.5 + 1 * 0.5},
        // A signed byte is the register's low byte, whatever the high byte holds.
        {"Byte", 0x00FF, 0, -1 * 0.1},
        {"Byte", 0xFFFF, 0, -1 * 0.1},
        {"Byte", 0x007F, 0, 127 * 0.1},
        {"Byte", 0x0180, 0, -128 * 0.1},
        {"Word", 0xFFFF, 0, -1 * 0.01},
        {"Word", 0x8000, 0, -32768 * 0.01},
        {"UWord", 0xFFFF, 0, 65535 * 0.001},
        {"UByte", 0xFFFF, 0, 65535},
        // Without a scale the raw value counts one up.
        {"NoScale", 0x0004, 0, 5},
        {"ZeroScale", 0x0004, 0, 5},
        {"ZeroScale", 0xFFFF, 0, 0},
    };
    for (const Case& c : cases) {
        const int position = map.find(QString::fromLatin1(c.name));
        ASSERT_GE(position, 0) << c.name;
        EXPECT_DOUBLE_EQ(OscSampleDecode::decode(map, position, c.first, c.second), c.expected)
            << c.name << " " << std::hex << c.first << " " << c.second;
    }
}

TEST(OscSampleDecode, OnlyThePairsHighWordReadsTwoRegisters) {
    const RegisterMap map = makeMap();
    for (const Row& r : rows) {
        const RegisterRow* row = map.findRow(QString::fromLatin1(r.name));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(OscSampleDecode::registerCount(*row), r.flags[3] == '1' ? 2 : 1) << r.name;
    }
}
