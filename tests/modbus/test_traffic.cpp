// The exchange log's reading of frames and its bounded ring of recent frames.
#include "modbus/ascii_frame.h"
#include "modbus/frame_summary.h"
#include "modbus/modbus_master.h"
#include "modbus/rtu_frame.h"
#include "modbus/traffic_log.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

QByteArray rtu(int slave, std::initializer_list<int> pdu) {
    return RtuFrame::encode(quint8(slave), bytes(pdu));
}

QByteArray ascii(int slave, std::initializer_list<int> pdu) {
    return AsciiFrame::encode(quint8(slave), bytes(pdu));
}

struct SummaryCase {
    const char* label;
    QByteArray frame;
    bool outgoing;
    bool valid;
    int slave;
    int function;
    int exceptionCode; // 0: no exception
    int address;
    int count;
    int byteCount;
    int value;
};

class FrameSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(FrameSummaryTest, Fields) {
    const SummaryCase& c = GetParam();
    const FrameSummary s = FrameSummaries::summarize(c.frame, c.outgoing);
    EXPECT_EQ(s.valid, c.valid);
    EXPECT_EQ(s.slave, c.slave);
    EXPECT_EQ(s.function, c.function);
    EXPECT_EQ(s.exception, c.exceptionCode != 0);
    EXPECT_EQ(s.exceptionCode, c.exceptionCode);
    EXPECT_EQ(s.address, c.address);
    EXPECT_EQ(s.count, c.count);
    EXPECT_EQ(s.byteCount, c.byteCount);
    EXPECT_EQ(s.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameSummaryTest,
    ::testing::Values(
        SummaryCase{"rtuReadRequest", rtu(1, {0x03, 0x21, 0x00, 0x00, 0x2D}), true, true, 1, 3, 0,
                    0x2100, 45, -1, -1},
        // The same bytes coming back read as an answer: a byte count, then data.
        SummaryCase{"rtuReadAnswer", rtu(1, {0x03, 0x04, 0x00, 0x01, 0x00, 0x02}), false, true, 1,
                    3, 0, -1, -1, 4, -1},
        SummaryCase{"rtuWriteRegister", rtu(7, {0x06, 0x23, 0x01, 0x00, 0x08}), true, true, 7, 6, 0,
                    0x2301, 1, -1, 8},
        SummaryCase{"rtuWriteCoilsAnswer", rtu(2, {0x0F, 0x41, 0x00, 0x00, 0x06}), false, true, 2,
                    15, 0, 0x4100, 6, -1, -1},
        SummaryCase{"rtuException", rtu(1, {0x90, 0x11}), false, true, 1, 16, 17, -1, -1, -1, -1},
        SummaryCase{"rtuBadCrcStillRead", bytes({0x01, 0x03, 0x21, 0x00, 0x00, 0x2D, 0x00, 0x00}),
                    true, false, 1, 3, 0, 0x2100, 45, -1, -1},
        SummaryCase{"rtuOneByte", bytes({0x05}), false, false, 5, -1, 0, -1, -1, -1, -1},
        SummaryCase{"nothing", QByteArray(), false, false, -1, -1, 0, -1, -1, -1, -1},
        SummaryCase{"asciiReadRequest", ascii(3, {0x01, 0x41, 0x00, 0x00, 0x06}), true, true, 3, 1,
                    0, 0x4100, 6, -1, -1},
        SummaryCase{"asciiException", ascii(1, {0x83, 0x02}), false, true, 1, 3, 2, -1, -1, -1, -1},
        SummaryCase{"asciiBadLrcStillRead", QByteArray(":0106230100080000\r\n"), true, false, 1, 6,
                    0, 0x2301, 1, -1, 8},
        SummaryCase{"asciiNoDigits", QByteArray(":zz\r\n"), false, false, -1, -1, 0, -1, -1, -1,
                    -1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FrameSummaryText, HexOfBothFramings) {
    EXPECT_EQ(FrameSummary::hex(bytes({0x01, 0x03, 0xAB})), "01 03 AB");
    EXPECT_EQ(FrameSummary::hex(QByteArray(":01030A\r\n")), ":01030A");
    EXPECT_EQ(FrameSummary::hex(QByteArray()), "");
}

QByteArray numbered(int n) {
    return QByteArray::number(n);
}

TEST(TrafficLogRing, KeepsTheNewestFramesInOrder) {
    TrafficLog log(4);
    for (int n = 1; n <= 3; ++n)
        log.append(n % 2 == 1, numbered(n), 1000 + n);
    QVector<TrafficEntry> e = log.entries();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].frame, "1");
    EXPECT_TRUE(e[0].outgoing);
    EXPECT_FALSE(e[1].outgoing);
    EXPECT_EQ(e[2].msecsSinceEpoch, 1003);

    // Past the ring: the oldest go, the size stays, and the count goes on.
    for (int n = 4; n <= 11; ++n)
        log.append(true, numbered(n), 1000 + n);
    e = log.entries();
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(log.size(), 4);
    EXPECT_EQ(e[0].frame, "8");
    EXPECT_EQ(e[3].frame, "11");
    EXPECT_EQ(log.recorded(), 11u);

    log.clear();
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(log.recorded(), 0u);
    log.append(false, numbered(12), 0);
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_EQ(log.entries().at(0).frame, "12");
}

TEST(TrafficLogRing, RecordsWhatTheMasterReports) {
    ModbusMaster master;
    TrafficLog log(10);
    log.attach(&master);
    QSignalSpy appended(&log, &TrafficLog::appended);
    emit master.frameTraffic(true, bytes({0x01, 0x03}), 42);
    emit master.frameTraffic(false, bytes({0x01, 0x83, 0x02}), 43);
    EXPECT_EQ(appended.count(), 2);
    const QVector<TrafficEntry> e = log.entries();
    ASSERT_EQ(e.size(), 2);
    EXPECT_TRUE(e[0].outgoing);
    EXPECT_FALSE(e[1].outgoing);
    EXPECT_EQ(e[1].frame, bytes({0x01, 0x83, 0x02}));
    EXPECT_EQ(e[1].msecsSinceEpoch, 43);
    EXPECT_FALSE(e[1].dropped);

    // Bytes that belonged to no request are kept apart from the answers and counted.
    emit master.droppedTraffic(bytes({0x01, 0x03, 0x02, 0x00, 0x07}), 44);
    ASSERT_EQ(log.entries().size(), 3);
    EXPECT_TRUE(log.entries().at(2).dropped);
    EXPECT_FALSE(log.entries().at(2).outgoing);
    EXPECT_EQ(log.droppedBytes(), 5u);
    log.clear();
    EXPECT_EQ(log.droppedBytes(), 0u);
}

} // namespace
