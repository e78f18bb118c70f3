// The lambdas here record into locals of the test while it waits on them; clazy cannot tell
// that the wait ends inside the test.
// clazy:excludeall=lambda-in-connect

#include "support/fake_transport.h"
#include "support/result_recorder.h"

#include "modbus/modbus_line.h"
#include "modbus/modbus_master.h"
#include "modbus/modbus_pdu.h"
#include "modbus/rtu_frame.h"

#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts how often the port was closed; the fake itself goes with its line.
class ClosingFake : public FakeTransport {
public:
    explicit ClosingFake(int* closes) : m_closes(closes) {}
    void close() override {
        if (isOpen())
            ++*m_closes;
        FakeTransport::close();
    }

private:
    int* m_closes;
};

// Two masters (two schema windows) on one shared line, the line a fake made through the line's
// transport maker. The fake answers like several drives on the pair: each slave address with
// registers of its own (slave * 100 + position), a silenced address not at all.
class TwoMastersOnOneLine : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TORVANE_PORT1", "fake-line");
        ModbusLine::setTransportMaker([this](bool) {
            auto* fake = new ClosingFake(&closes);
            fake->setResponder([this, fake](const QByteArray& request) { answer(fake, request); });
            made.append(fake);
            return fake;
        });
        for (ModbusMaster* m : {&a, &b}) {
            m->setConnection(1);
            m->setProtocolMode(0);
            m->setBaudRate(7);
            m->setDataBits(1);
            m->setParity(0);
            m->setStopBits(0);
            m->setTimeout(100);
        }
    }
    void TearDown() override {
        a.closePort();
        b.closePort();
        ModbusLine::setTransportMaker({});
        qunsetenv("TORVANE_PORT1");
    }
    void openBoth() {
        ASSERT_TRUE(a.openPort()) << a.openError();
        ASSERT_TRUE(b.openPort()) << b.openError();
        ASSERT_EQ(made.size(), 1) << "one line, one port";
    }
    // Reads of two registers at 8448 + handle from the master's drive.
    static void define(ModbusMaster& m, int slave, int handles) {
        for (int h = 1; h <= handles; ++h)
            ASSERT_TRUE(m.defineRegisterRead(h, slave, 8448 + h, 2, 0));
    }
    void answer(FakeTransport* fake, const QByteArray& request) {
        quint8 slave = 0;
        QByteArray pdu;
        ASSERT_TRUE(RtuFrame::decode(request, &slave, &pdu));
        wire.append(slave);
        ModbusPdu::Request r;
        ASSERT_EQ(ModbusPdu::decodeRequest(pdu, &r), 0);
        if (silent.contains(slave))
            return;
        QByteArray data;
        data.append(char(0x03)).append(char(r.count * 2));
        for (int i = 0; i < r.count; ++i) {
            const int value = slave * 100 + i;
            data.append(char(value >> 8)).append(char(value & 0xFF));
        }
        fake->deliverLater(RtuFrame::encode(slave, data), 2);
    }

    ModbusMaster a;
    ModbusMaster b;
    ResultRecorder ra{&a};
    ResultRecorder rb{&b};
    QVector<QPointer<FakeTransport>> made;
    int closes = 0;
    QVector<int> wire; // the slave address of every request, in the order they went out
    QSet<int> silent;
};

} // namespace

TEST_F(TwoMastersOnOneLine, TurnsAlternateAndEachMastersRequestsKeepTheirOrder) {
    openBoth();
    define(a, 1, 5);
    define(b, 7, 5);
    QVector<QByteArray> outOfA;
    QVector<QByteArray> outOfB;
    QObject::connect(&a, &ModbusMaster::frameTraffic, [&](bool out, const QByteArray& f, qint64) {
        outOfA.append(out ? f : QByteArray("in:") + f);
    });
    QObject::connect(&b, &ModbusMaster::frameTraffic, [&](bool out, const QByteArray& f, qint64) {
        outOfB.append(out ? f : QByteArray("in:") + f);
    });
    for (int h = 1; h <= 5; ++h) {
        ASSERT_TRUE(a.sendOnce(h));
        ASSERT_TRUE(b.sendOnce(h));
    }
    ASSERT_TRUE(ra.waitFor(5, 3000));
    ASSERT_TRUE(rb.waitFor(5, 3000));

    EXPECT_EQ(wire, QVector<int>({1, 7, 1, 7, 1, 7, 1, 7, 1, 7}));
    for (int h = 1; h <= 5; ++h) {
        EXPECT_EQ(ra.results().at(h - 1).handle, h);
        EXPECT_EQ(rb.results().at(h - 1).handle, h);
        EXPECT_TRUE(ra.results().at(h - 1).ok);
        EXPECT_TRUE(rb.results().at(h - 1).ok);
        EXPECT_EQ(a.registerBuffer(h, 1), 101);
        EXPECT_EQ(b.registerBuffer(h, 1), 701);
    }
    // Each master's traffic is its own transactions, out and in.
    ASSERT_EQ(outOfA.size(), 10);
    ASSERT_EQ(outOfB.size(), 10);
    for (int i = 0; i < 10; i += 2) {
        EXPECT_EQ(quint8(outOfA[i].at(0)), 1);
        EXPECT_EQ(outOfA[i + 1].mid(3, 1), QByteArray(1, char(1)));
        EXPECT_EQ(quint8(outOfB[i].at(0)), 7);
        EXPECT_EQ(outOfB[i + 1].mid(3, 1), QByteArray(1, char(7)));
    }
}

// A busy master does not starve another: polling flat out on one window leaves the other's
// sends their turns.
TEST_F(TwoMastersOnOneLine, PollingOneMasterFlatOutLeavesTheOtherItsTurns) {
    openBoth();
    define(a, 1, 1);
    define(b, 7, 3);
    ASSERT_TRUE(a.startPolling(1));
    ASSERT_TRUE(ra.waitFor(3, 3000));
    for (int h = 1; h <= 3; ++h)
        ASSERT_TRUE(b.sendOnce(h));
    ASSERT_TRUE(rb.waitFor(3, 3000));
    a.stopPolling(1);
    const int firstOfB = int(wire.indexOf(7));
    ASSERT_GE(firstOfB, 0);
    for (int i = firstOfB; i < firstOfB + 5; i += 2) {
        EXPECT_EQ(wire.value(i), 7) << i;
    }
    EXPECT_EQ(wire.value(firstOfB + 1), 1);
    EXPECT_EQ(wire.value(firstOfB + 3), 1);
}

TEST_F(TwoMastersOnOneLine, ASilentDriveFailsOnlyItsOwnRequests) {
    openBoth();
    silent.insert(7);
    define(a, 1, 1);
    define(b, 7, 1);
    // Master a sends again on every result, master b three times.
    int sentByA = 1;
    QObject::connect(&a, &ModbusMaster::resultOk, &a, [&] {
        if (sentByA < 12 && a.sendOnce(1))
            ++sentByA;
    });
    QObject::connect(&a, &ModbusMaster::resultError, &a, [&] {
        if (sentByA < 12 && a.sendOnce(1))
            ++sentByA;
    });
    ASSERT_TRUE(a.sendOnce(1));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(b.sendOnce(1));
    ASSERT_TRUE(rb.waitFor(3, 3000));
    ASSERT_TRUE(ra.waitFor(12, 3000));

    for (const ResultRecorder::Result& r : rb.results())
        EXPECT_EQ(r.error, ModbusMaster::ErrorNoAnswer);
    for (const ResultRecorder::Result& r : ra.results())
        EXPECT_TRUE(r.ok) << r.error;
    // While the silent drive took its time-outs, the other one had its turns between them.
    const int lastOfB = int(wire.lastIndexOf(7));
    EXPECT_GE(wire.mid(0, lastOfB).count(1), 2);
}

TEST_F(TwoMastersOnOneLine, ClosingOneLeavesTheLineToTheOtherAndTheLastClosesIt) {
    openBoth();
    silent.insert(1);
    define(a, 1, 1);
    define(b, 7, 1);
    // Master a's request is on the line (its drive silent) when its window closes: b's request
    // goes out at once instead of after a's time-out.
    a.setTimeout(5000);
    ASSERT_TRUE(a.sendOnce(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wire.size() == 1; }, 1000));
    ASSERT_TRUE(b.sendOnce(1));
    a.closePort();
    EXPECT_FALSE(a.isPortOpen());
    ASSERT_EQ(closes, 0) << "the other master still uses the line";
    ASSERT_EQ(rb.waitForHandle(1, 1000), 0);
    EXPECT_TRUE(b.isPortOpen());
    EXPECT_EQ(ra.count(), 0) << "a closed port reports nothing";

    b.closePort();
    EXPECT_EQ(closes, 1) << "the last master closes the port";

    // Open again, the line is made anew.
    ASSERT_TRUE(b.openPort());
    ASSERT_EQ(made.size(), 2);
    ASSERT_EQ(rb.waitForHandle(1, 200), -1) << "nothing was left queued";
    ASSERT_TRUE(b.sendOnce(1));
    EXPECT_EQ(rb.waitForHandle(1, 1000), 0);
}

TEST_F(TwoMastersOnOneLine, ASecondMasterWithOtherLineSettingsIsRefused) {
    struct Case {
        const char* what;
        bool (ModbusMaster::*set)(int);
        int value;
    } const cases[] = {
        {"baud rate", &ModbusMaster::setBaudRate, 6},
        {"parity", &ModbusMaster::setParity, 2},
        {"data bits", &ModbusMaster::setDataBits, 0},
        {"stop bits", &ModbusMaster::setStopBits, 1},
        {"framing", &ModbusMaster::setProtocolMode, 1},
    };
    ASSERT_TRUE(a.openPort());
    for (const Case& c : cases) {
        ModbusMaster other;
        other.setConnection(1);
        other.setProtocolMode(0);
        other.setBaudRate(7);
        other.setDataBits(1);
        other.setParity(0);
        other.setStopBits(0);
        std::invoke(c.set, other, c.value);
        EXPECT_FALSE(other.openPort()) << c.what;
        EXPECT_EQ(other.openError(), ModbusMaster::OpenLineSettingsDiffer) << c.what;
        EXPECT_FALSE(other.isPortOpen()) << c.what;
        EXPECT_EQ(other.lineInUseDevice(), QStringLiteral("fake-line"));
        EXPECT_EQ(other.lineInUse().baud(), 19200) << c.what;
        EXPECT_EQ(other.lineInUse().protocol, 0) << c.what;
    }
    EXPECT_EQ(made.size(), 1);
    EXPECT_TRUE(a.isPortOpen()) << "the refused master changed nothing for the first";
    // The time-out and the slave address are each master's own.
    b.setTimeout(700);
    EXPECT_TRUE(b.openPort()) << b.openError();
}

TEST_F(TwoMastersOnOneLine, ALostPortReachesEveryMaster) {
    openBoth();
    silent.insert(1);
    silent.insert(7);
    a.setTimeout(5000);
    b.setTimeout(5000);
    define(a, 1, 1);
    define(b, 7, 1);
    QSignalSpy lostA(&a, &ModbusMaster::portLost);
    QSignalSpy lostB(&b, &ModbusMaster::portLost);
    ASSERT_TRUE(a.sendOnce(1));
    ASSERT_TRUE(b.sendOnce(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wire.size() == 1; }, 1000));
    made.at(0)->pull();
    EXPECT_EQ(lostA.count(), 1);
    EXPECT_EQ(lostB.count(), 1);
    EXPECT_FALSE(a.isPortOpen());
    EXPECT_FALSE(b.isPortOpen());
    ASSERT_EQ(ra.count(), 1);
    ASSERT_EQ(rb.count(), 1);
    EXPECT_EQ(ra.results().at(0).error, ModbusMaster::ErrorNoAnswer);
    EXPECT_EQ(rb.results().at(0).error, ModbusMaster::ErrorNoAnswer);
    // The line opens again for whoever connects next.
    ASSERT_TRUE(a.openPort()) << a.openError();
    EXPECT_EQ(made.size(), 2);
}

// What must reach a drive first (Stop's reference 0) goes ahead of its own master's queue and
// takes the next turn of the line.
TEST_F(TwoMastersOnOneLine, SendFirstTakesTheNextTurn) {
    openBoth();
    define(a, 1, 3);
    define(b, 7, 3);
    ASSERT_TRUE(b.defineRegisterRead(9, 9, 8448, 1, 0)); // another slave, to spot it on the wire
    silent.insert(9);
    b.setTimeout(20);
    // Once b's first request is on the line, both masters have more waiting.
    bool urgentSent = false;
    QObject::connect(&b, &ModbusMaster::requestSent, &b, [&] {
        if (!urgentSent)
            urgentSent = b.sendFirst(9);
    });
    for (int h = 1; h <= 3; ++h) {
        ASSERT_TRUE(a.sendOnce(h));
        ASSERT_TRUE(b.sendOnce(h));
    }
    ASSERT_TRUE(rb.waitFor(4, 3000));
    ASSERT_TRUE(ra.waitFor(3, 3000));
    ASSERT_TRUE(urgentSent);
    EXPECT_EQ(wire.mid(0, 4), QVector<int>({1, 7, 9, 1})) << "b's turn again, then a's";
    EXPECT_EQ(rb.results().value(1).handle, 9);
}
