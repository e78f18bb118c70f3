// Late, repeated and foreign answers on the serial-like framings, where a read answer carries
// nothing that ties it to its request: whatever the line does, no read may end with another
// request's values.
#include "support/fake_transport.h"
#include "support/late_line.h"
#include "support/result_recorder.h"

#include "modbus/ascii_frame.h"
#include "modbus/modbus_master.h"
#include "modbus/modbus_pdu.h"
#include "modbus/rtu_frame.h"
#include "modbus/traffic_log.h"

#include <gtest/gtest.h>

namespace {

struct Framing {
    const char* name;
    int protocol;
    bool stream; // RTU through a gateway
};

const Framing framings[] = {
    {"rtu", 0, false},
    {"ascii", 1, false},
    {"rtu_over_tcp", 0, true},
};

constexpr int TimeoutMs = 150;
constexpr int Handle = 11;
constexpr int Tries = 10; // as the request engine gives every request

class LateAnswers : public ::testing::TestWithParam<Framing> {
protected:
    void SetUp() override {
        master = new ModbusMaster;
        fake = new FakeTransport;
        fake->setStream(GetParam().stream);
        master->setTransport(fake);
        master->setProtocolMode(GetParam().protocol);
        master->setBaudRate(7);
        master->setTimeout(TimeoutMs);
        recorder = new ResultRecorder(master);
        log.attach(master);
        ASSERT_TRUE(master->openPort()) << master->openError();
    }
    void TearDown() override { delete master; }

    QByteArray frame(quint8 slave, const QByteArray& pdu) const {
        return GetParam().protocol == 1 ? AsciiFrame::encode(slave, pdu)
                                        : RtuFrame::encode(slave, pdu);
    }

    // Reads blocks of four registers, one after the other, each tried up to ten times as the
    // request engine does; the blocks all have the same length, so a late answer fits the next
    // request perfectly.
    struct Outcome {
        int wrong = 0;    // accepted with another block's values
        int missing = 0;  // not obtained in ten tries
        int failures = 0; // tries that failed
    };
    Outcome readBlocks(int blocks) {
        Outcome out;
        for (int b = 0; b < blocks; ++b) {
            const int address = 1000 + 16 * b;
            EXPECT_TRUE(master->defineRegisterRead(Handle, 1, address, 4, 0));
            bool obtained = false;
            for (int t = 0; t < Tries && !obtained; ++t) {
                EXPECT_TRUE(master->sendOnce(Handle));
                const int error = recorder->waitForHandle(Handle, 20 * TimeoutMs);
                if (error != 0) {
                    ++out.failures;
                    continue;
                }
                obtained = true;
                for (int i = 0; i < 4; ++i) {
                    if (quint16(master->registerBuffer(Handle, i)) !=
                        LateLine::valueAt(address + i)) {
                        ++out.wrong;
                        break;
                    }
                }
            }
            if (!obtained)
                ++out.missing;
        }
        return out;
    }

    ModbusMaster* master = nullptr;
    FakeTransport* fake = nullptr;
    ResultRecorder* recorder = nullptr;
    TrafficLog log;
};

} // namespace

TEST_P(LateAnswers, NoReadEverEndsWithAnotherRequestsValues) {
    using Fault = LateLine::Fault;
    struct Case {
        const char* what;
        LateLine::Plan plan;
    } const cases[] = {
        {"every 4th answer 1.2 time-outs late",
         [](int n) {
             return n % 4 == 3 ? Fault{TimeoutMs * 6 / 5, -1} : Fault{};
         }},
        {"every 4th answer 2 time-outs late",
         [](int n) {
             return n % 4 == 3 ? Fault{2 * TimeoutMs, -1} : Fault{};
         }},
        {"one answer 5 time-outs late",
         [](int n) {
             return n == 2 ? Fault{5 * TimeoutMs, -1} : Fault{};
         }},
        {"every answer twice, 5 ms apart",
         [](int) {
             return Fault{0, 5};
         }},
        {"every 3rd answer late and twice",
         [](int n) {
             return n % 3 == 1 ? Fault{TimeoutMs * 3 / 2, 5} : Fault{};
         }},
    };
    for (const Case& c : cases) {
        log.clear();
        LateLine line(fake, GetParam().protocol, c.plan);
        const Outcome out = readBlocks(12);
        EXPECT_EQ(out.wrong, 0) << c.what;
        EXPECT_EQ(out.missing, 0) << c.what;
        EXPECT_GT(log.droppedBytes(), 0u) << c.what << ": the late bytes show in the log";
        // What is still on its way belongs to nobody; the next case starts on a quiet line.
        recorder->waitForHandle(-1, 6 * TimeoutMs);
        fake->setResponder({});
    }
}

TEST_P(LateAnswers, ACleanLineLosesNoTryAndDropsNothing) {
    LateLine line(fake, GetParam().protocol, {});
    const Outcome out = readBlocks(20);
    EXPECT_EQ(out.wrong, 0);
    EXPECT_EQ(out.failures, 0);
    EXPECT_EQ(log.droppedBytes(), 0u);
}

TEST_P(LateAnswers, AnotherSlavesFrameIsNoAnswerAndTheMasterWaitsOn) {
    ASSERT_TRUE(master->defineRegisterRead(Handle, 1, 100, 2, 0));
    const QByteArray pdu = ModbusPdu::encodeReadRegistersAnswer({7, 8});
    const QByteArray foreign = frame(2, ModbusPdu::encodeReadRegistersAnswer({1, 2}));
    struct Case {
        const char* what;
        QByteArray first;
        int thenMs; // our own answer this long after, -1: none
        int expected;
    } const cases[] = {
        {"our answer after it", foreign, 40, 0},
        {"in one piece with ours", foreign + frame(1, pdu), -1, 0},
        {"nothing of ours", foreign, -1, ModbusMaster::ErrorNoAnswer},
    };
    for (const Case& c : cases) {
        fake->setResponder([&](const QByteArray&) {
            fake->deliverLater(c.first, 5);
            if (c.thenMs >= 0)
                fake->deliverLater(frame(1, pdu), c.thenMs);
        });
        master->setRegisterBuffer(Handle, 0, 0);
        ASSERT_TRUE(master->sendOnce(Handle));
        EXPECT_EQ(recorder->waitForHandle(Handle, 20 * TimeoutMs), c.expected) << c.what;
        if (c.expected == 0) {
            EXPECT_EQ(master->registerBuffer(Handle, 0), 7) << c.what;
        }
        EXPECT_GE(log.droppedBytes(), quint64(foreign.size())) << c.what;
        log.clear();
        // Past the guard a failure leaves.
        recorder->waitForHandle(-1, 2 * TimeoutMs);
    }
}

TEST_P(LateAnswers, AnotherAnswerRightBehindOursVoidsIt) {
    // The late answer of an earlier read of the same length, and this read's own, back to back.
    ASSERT_TRUE(master->defineRegisterRead(Handle, 1, 100, 2, 0));
    const QByteArray stale = frame(1, ModbusPdu::encodeReadRegistersAnswer({1, 2}));
    const QByteArray ours = frame(1, ModbusPdu::encodeReadRegistersAnswer({7, 8}));
    struct Case {
        const char* what;
        QByteArray first;
        QByteArray second; // in a piece of its own, 1 ms later; empty: none
        int expected;
    } const cases[] = {
        {"in one piece", stale + ours, {}, ModbusMaster::ErrorCorrupted},
        {"in two pieces", stale, ours, ModbusMaster::ErrorCorrupted},
        {"ours sent twice", ours, ours, 0},
    };
    for (const Case& c : cases) {
        fake->setResponder([&](const QByteArray&) {
            fake->deliverLater(c.first, 2);
            if (!c.second.isEmpty())
                fake->deliverLater(c.second, 3);
        });
        master->setRegisterBuffer(Handle, 0, 0);
        ASSERT_TRUE(master->sendOnce(Handle));
        EXPECT_EQ(recorder->waitForHandle(Handle, 20 * TimeoutMs), c.expected) << c.what;
        EXPECT_NE(master->registerBuffer(Handle, 0), 1) << c.what;
        recorder->waitForHandle(-1, 2 * TimeoutMs); // past the guard
    }
}

TEST_P(LateAnswers, AWriteEchoOfAnotherWriteIsNoAnswer) {
    // The echo of an earlier write to another register comes late, in the next write's time.
    ASSERT_TRUE(master->defineRegisterWrite(3, 1, 9001, 50));
    master->setRegisterBuffer(3, 0, 222);
    const QByteArray stale = frame(1, QByteArray::fromHex("06232800de"));
    fake->setResponder([&](const QByteArray&) { fake->deliverLater(stale, 3); });
    ASSERT_TRUE(master->sendOnce(3));
    EXPECT_EQ(recorder->waitForHandle(3, 20 * TimeoutMs), ModbusMaster::ErrorCorrupted);
}

INSTANTIATE_TEST_SUITE_P(Framings, LateAnswers, ::testing::ValuesIn(framings),
                         [](const ::testing::TestParamInfo<Framing>& info) {
                             return std::string(info.param.name);
                         });
