#include "modbus/answer_assembler.h"
#include "modbus/ascii_frame.h"
#include "modbus/modbus_pdu.h"
#include "modbus/rtu_frame.h"
#include "modbus/serial_line.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

ModbusPdu::Request readRegisters(quint16 address, quint16 count) {
    ModbusPdu::Request r;
    r.function = ModbusPdu::ReadHoldingRegisters;
    r.address = address;
    r.count = count;
    return r;
}

} // namespace

// Published check values: the CRC catalogue's check of "123456789", the serial-line guide's
// example (02 07 -> 41 12) and two well-known request frames.
TEST(RtuFrame, Crc16MatchesPublishedExamples) {
    EXPECT_EQ(RtuFrame::crc16(QByteArray("123456789")), 0x4B37);
    EXPECT_EQ(RtuFrame::encode(0x02, hex("07")), hex("02074112"));
    EXPECT_EQ(RtuFrame::encode(0x01, hex("030000000A")), hex("010300 00000AC5CD").replace(' ', ""));
    EXPECT_EQ(RtuFrame::encode(0x11, hex("03006B0003")), hex("1103006B00037687"));
}

TEST(RtuFrame, DecodeRejectsBrokenFrames) {
    quint8 slave = 0;
    QByteArray pdu;
    ASSERT_TRUE(RtuFrame::decode(hex("1103006B00037687"), &slave, &pdu));
    EXPECT_EQ(slave, 0x11);
    EXPECT_EQ(pdu, hex("03006B0003"));
    EXPECT_FALSE(RtuFrame::decode(hex("1103006B00037688"), &slave, &pdu)) << "check sum";
    EXPECT_FALSE(RtuFrame::decode(hex("1103006B00038776"), &slave, &pdu)) << "CRC byte order";
    EXPECT_FALSE(RtuFrame::decode(hex("110376"), &slave, &pdu)) << "too short";
    EXPECT_FALSE(RtuFrame::decode(QByteArray(257, '\x01'), &slave, &pdu)) << "too long";
}

// The LRC example of the Modicon protocol guide: ":F7031389000A60".
TEST(AsciiFrame, LrcMatchesPublishedExample) {
    EXPECT_EQ(AsciiFrame::lrc(hex("F7031389000A")), 0x60);
    EXPECT_EQ(AsciiFrame::encode(0xF7, hex("031389000A")), QByteArray(":F7031389000A60\r\n"));
    EXPECT_EQ(AsciiFrame::lrc(hex("010300 00000A").replace(' ', "")), 0xF2);
}

TEST(AsciiFrame, DecodeAcceptsLowerCaseAndRejectsMalformed) {
    struct Case {
        const char* frame;
        bool valid;
    } const cases[] = {
        {":F7031389000A60\r\n", true},  {":f7031389000a60\r\n", true},
        {":F7031389000A61\r\n", false}, // LRC
        {":F7031389000A6\r\n", false},  // odd number of digits
        {":F7031389000G60\r\n", false}, // not a digit
        {":F7031389000A60\n", false},   // no CR
        {"F7031389000A60\r\n", false},  // no colon
        {":F70360\r", false},           // no LF
        {":0000\r\n", false},           // too short
    };
    for (const Case& c : cases) {
        quint8 slave = 0;
        QByteArray pdu;
        EXPECT_EQ(AsciiFrame::decode(QByteArray(c.frame), &slave, &pdu), c.valid) << c.frame;
        if (c.valid) {
            EXPECT_EQ(slave, 0xF7);
            EXPECT_EQ(pdu, hex("031389000A"));
        }
    }
}

TEST(ModbusPdu, RequestsOfEveryFunctionRoundTrip) {
    using namespace ModbusPdu;
    Request coils{WriteMultipleCoils, 0x0013, 10, {}, {1, 0, 1, 1, 0, 0, 1, 1, 1, 0}};
    // The protocol's own example of function 15: coils 20..29 -> CD 01.
    EXPECT_EQ(encodeRequest(coils), hex("0F0013000A02CD01"));
    Request regs{WriteMultipleRegisters, 0x0001, 2, {0x000A, 0x0102}, {}};
    EXPECT_EQ(encodeRequest(regs), hex("100001000204000A0102"));
    Request single{WriteSingleCoil, 0x00AC, 1, {}, {1}};
    EXPECT_EQ(encodeRequest(single), hex("0500ACFF00"));
    Request reg{WriteSingleRegister, 0x0001, 1, {0x0003}, {}};
    EXPECT_EQ(encodeRequest(reg), hex("0600010003"));
    EXPECT_EQ(encodeRequest(readRegisters(0x006B, 3)), hex("03006B0003"));
    Request readCoils{ReadCoils, 0x0013, 19, {}, {}};
    EXPECT_EQ(encodeRequest(readCoils), hex("0100130013"));

    for (const Request& r : {coils, regs, single, reg, readRegisters(0x006B, 3), readCoils}) {
        Request back;
        ASSERT_EQ(decodeRequest(encodeRequest(r), &back), 0) << int(r.function);
        EXPECT_EQ(back.function, r.function);
        EXPECT_EQ(back.address, r.address);
        EXPECT_EQ(back.count, r.count);
        EXPECT_EQ(back.registers, r.registers);
        EXPECT_EQ(back.bits, r.bits);
    }
}

TEST(ModbusPdu, DriveSideRefusesMalformedRequests) {
    using namespace ModbusPdu;
    Request out;
    EXPECT_EQ(decodeRequest(hex("04000000 01").replace(' ', ""), &out), IllegalFunction);
    EXPECT_EQ(decodeRequest(hex("0500ACFF01"), &out), IllegalDataValue) << "coil value";
    EXPECT_EQ(decodeRequest(hex("0300000000"), &out), IllegalDataValue) << "zero count";
    EXPECT_EQ(decodeRequest(hex("030000007E"), &out), IllegalDataValue) << "126 registers";
    EXPECT_EQ(decodeRequest(hex("100001000203000A01"), &out), IllegalDataValue) << "byte count";
    EXPECT_EQ(decodeRequest(hex("03000000"), &out), IllegalDataValue) << "short";
    EXPECT_EQ(decodeRequest(QByteArray(), &out), IllegalFunction);
}

TEST(ModbusPdu, AnswersAreCheckedAgainstTheirRequest) {
    using namespace ModbusPdu;
    const Request read = readRegisters(0x006B, 3);
    Answer a = decodeAnswer(read, hex("0306022B00000064"));
    ASSERT_EQ(a.status, Answer::Ok);
    EXPECT_EQ(a.registers, (QVector<quint16>{0x022B, 0x0000, 0x0064}));

    struct Case {
        const char* what;
        const char* pdu;
        Answer::Status status;
        int exception;
    } const cases[] = {
        {"exception answer", "8302", Answer::Exception, 2},
        {"drive's own exception", "8311", Answer::Exception, 17},
        {"wrong byte count", "0304022B0000", Answer::Corrupted, 0},
        {"one register short", "0306022B0000", Answer::Corrupted, 0},
        {"another function", "0106022B00000064", Answer::Corrupted, 0},
        {"exception of another function", "8102", Answer::Corrupted, 0},
        {"exception too long", "830200", Answer::Corrupted, 0},
        {"empty", "", Answer::Corrupted, 0},
    };
    for (const Case& c : cases) {
        const Answer x = decodeAnswer(read, hex(c.pdu));
        EXPECT_EQ(x.status, c.status) << c.what;
        EXPECT_EQ(x.exception, c.exception) << c.what;
    }

    const Request write{WriteSingleRegister, 0x0001, 1, {0x0003}, {}};
    EXPECT_EQ(decodeAnswer(write, hex("0600010003")).status, Answer::Ok);
    EXPECT_EQ(decodeAnswer(write, hex("0600010004")).status, Answer::Corrupted) << "echo";
    const Request block{WriteMultipleRegisters, 0x0001, 2, {1, 2}, {}};
    EXPECT_EQ(decodeAnswer(block, hex("1000010002")).status, Answer::Ok);
    EXPECT_EQ(decodeAnswer(block, hex("1000010003")).status, Answer::Corrupted) << "quantity";
    const Request coils{ReadCoils, 0, 10, {}, {}};
    const Answer c = decodeAnswer(coils, hex("0102CD01"));
    ASSERT_EQ(c.status, Answer::Ok);
    EXPECT_EQ(c.bits, (QVector<quint8>{1, 0, 1, 1, 0, 0, 1, 1, 1, 0}));
}

TEST(AnswerAssembler, RtuAnswerCompletesAtItsLength) {
    AnswerAssembler a;
    a.reset(SerialLine::Rtu, 0x11, readRegisters(0x006B, 3));
    const QByteArray frame = RtuFrame::encode(0x11, hex("0306022B00000064"));
    EXPECT_FALSE(a.feed(frame.left(1)));
    EXPECT_FALSE(a.feed(frame.mid(1, 5)));
    EXPECT_TRUE(a.feed(frame.mid(6)));
    EXPECT_EQ(a.result().status, ModbusPdu::Answer::Ok);

    a.reset(SerialLine::Rtu, 0x11, readRegisters(0x006B, 3));
    EXPECT_TRUE(a.feed(RtuFrame::encode(0x11, hex("8302"))));
    EXPECT_EQ(a.result().exception, 2);
}

TEST(AnswerAssembler, RtuFramesThatAreNotTheAnswerAreCorrupted) {
    const ModbusPdu::Request request = readRegisters(0x006B, 3);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool completes;
    } const cases[] = {
        {"another slave", RtuFrame::encode(0x12, hex("0306022B00000064")), true},
        {"bad CRC", hex("1103 06 022B 0000 0064 0000").replace(' ', ""), true},
        {"unknown function: ends by silence only", hex("11 47 01 02").replace(' ', ""), false},
        {"noise in front: no function byte to size it by",
         hex("00") + RtuFrame::encode(0x11, hex("0306022B00000064")), false},
    };
    for (const Case& c : cases) {
        AnswerAssembler a;
        a.reset(SerialLine::Rtu, 0x11, request);
        EXPECT_EQ(a.feed(c.bytes), c.completes) << c.what;
        EXPECT_EQ(a.result().status, ModbusPdu::Answer::Corrupted) << c.what;
        EXPECT_TRUE(a.receivedAnything());
    }
    AnswerAssembler gap;
    gap.reset(SerialLine::Rtu, 0x11, request);
    const QByteArray frame = RtuFrame::encode(0x11, hex("0306022B00000064"));
    gap.feed(frame.left(4));
    gap.markBroken();
    EXPECT_TRUE(gap.feed(frame.mid(4)));
    EXPECT_EQ(gap.result().status, ModbusPdu::Answer::Corrupted) << "a gap inside the frame";
}

TEST(AnswerAssembler, AsciiAnswerRunsFromColonToCrLf) {
    const ModbusPdu::Request request = readRegisters(0x006B, 3);
    const QByteArray frame = AsciiFrame::encode(0x11, hex("0306022B00000064"));
    AnswerAssembler a;
    a.reset(SerialLine::Ascii, 0x11, request);
    EXPECT_FALSE(a.feed("xx:1103")) << "noise before the colon";
    EXPECT_FALSE(a.feed(frame.left(10)));
    EXPECT_TRUE(a.feed(frame.mid(10)));
    EXPECT_EQ(a.result().status, ModbusPdu::Answer::Ok);
    EXPECT_EQ(a.result().registers.size(), 3);

    a.reset(SerialLine::Ascii, 0x11, request);
    EXPECT_FALSE(a.feed(frame.left(frame.size() - 1)));
    EXPECT_EQ(a.result().status, ModbusPdu::Answer::Corrupted) << "no LF yet";
    a.reset(SerialLine::Ascii, 0x11, request);
    QByteArray spoiled = frame;
    spoiled[3] = 'G';
    EXPECT_TRUE(a.feed(spoiled));
    EXPECT_EQ(a.result().status, ModbusPdu::Answer::Corrupted);
}

TEST(SerialLine, SilencesFollowTheRate) {
    SerialLine line;
    line.baudIndex = SerialLine::indexOfBaudRate(9600);
    line.dataBitsIndex = 1;
    line.parity = 2;
    line.stopBitsIndex = 0; // 11 bits a character
    EXPECT_EQ(line.bitsPerChar(), 11);
    EXPECT_EQ(line.t35Micros(), 4011);
    EXPECT_EQ(line.t15Micros(), 1719);
    line.baudIndex = SerialLine::indexOfBaudRate(115200);
    EXPECT_EQ(line.t35Micros(), 1750);
    EXPECT_EQ(line.t15Micros(), 750);
    EXPECT_EQ(SerialLine::baudRate(11), 115200);
    EXPECT_EQ(SerialLine::baudRate(12), 0);
    EXPECT_EQ(SerialLine::indexOfBaudRate(14400), 6);
}
