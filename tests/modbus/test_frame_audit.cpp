// The audit of what a master sends: every request frame read back from its bytes, RTU and
// ASCII, and the frames of a real master picked out since a mark.
#include "support/fake_transport.h"
#include "support/frame_audit.h"
#include "support/in_process_drive.h"

#include "modbus/ascii_frame.h"
#include "modbus/modbus_master.h"
#include "modbus/rtu_frame.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// Request PDUs written out by hand, as the protocol lays them out.
struct DecodeCase {
    const char* label;
    QByteArray pdu;
    bool valid;
    bool write;
    int function;
    int address;
    int count;
    QVector<quint16> values;
};

const DecodeCase decodeCases[] = {
    {"read registers", bytes({0x03, 0x23, 0x00, 0x00, 0x07}), true, false, 3, 0x2300, 7, {}},
    {"read coils", bytes({0x01, 0x41, 0x01, 0x00, 0x03}), true, false, 1, 0x4101, 3, {}},
    {"coil on", bytes({0x05, 0x41, 0x01, 0xFF, 0x00}), true, true, 5, 0x4101, 1, {1}},
    {"coil off", bytes({0x05, 0x41, 0x01, 0x00, 0x00}), true, true, 5, 0x4101, 1, {0}},
    {"register", bytes({0x06, 0x23, 0x00, 0x00, 0x02}), true, true, 6, 0x2300, 1, {2}},
    // Ten coils: 1,0,1,1,0,0,0,0 then 1,0 in the second byte.
    {"coils",
     bytes({0x0F, 0x41, 0x00, 0x00, 0x0A, 0x02, 0x0D, 0x01}),
     true,
     true,
     15,
     0x4100,
     10,
     {1, 0, 1, 1, 0, 0, 0, 0, 1, 0}},
    {"registers",
     bytes({0x10, 0x23, 0x65, 0x00, 0x02, 0x04, 0xFF, 0xF6, 0x8A, 0x3D}),
     true,
     true,
     16,
     0x2365,
     2,
     {0xFFF6, 0x8A3D}},
    // A byte count that does not fit the quantity: no request a drive could take.
    {"registers, short data",
     bytes({0x10, 0x23, 0x65, 0x00, 0x02, 0x04, 0xFF, 0xF6}),
     false,
     true,
     16,
     0x2365,
     2,
     {}},
    {"coil with a bad value", bytes({0x05, 0x41, 0x01, 0x12, 0x34}), false, true, 5, 0x4101, 1, {}},
};

class FrameAuditDecodeTest : public ::testing::TestWithParam<bool> {};

TEST_P(FrameAuditDecodeTest, RequestFieldsAndValues) {
    const bool ascii = GetParam();
    for (const DecodeCase& c : decodeCases) {
        const QByteArray frame = ascii ? AsciiFrame::encode(7, c.pdu) : RtuFrame::encode(7, c.pdu);
        const FrameAudit::Frame f = FrameAudit::decode(frame, 1234);
        EXPECT_EQ(f.ascii, ascii) << c.label;
        EXPECT_EQ(f.valid, c.valid) << c.label;
        EXPECT_EQ(f.slave, 7) << c.label;
        EXPECT_EQ(f.function, c.function) << c.label;
        EXPECT_EQ(f.isWrite(), c.write) << c.label;
        EXPECT_EQ(f.address, c.address) << c.label;
        EXPECT_EQ(f.count, c.count) << c.label;
        if (c.valid) {
            EXPECT_EQ(f.values, c.values) << c.label;
        }
        EXPECT_EQ(f.ms, 1234) << c.label;
        EXPECT_EQ(f.bytes, frame) << c.label;
    }
}

TEST_P(FrameAuditDecodeTest, DamagedFrameIsNoValidRequestAndCountsAsWrite) {
    const bool ascii = GetParam();
    QByteArray frame = ascii ? AsciiFrame::encode(1, bytes({0x03, 0x23, 0x00, 0x00, 0x01}))
                             : RtuFrame::encode(1, bytes({0x03, 0x23, 0x00, 0x00, 0x01}));
    frame[3] = char(frame.at(3) ^ 0x01); // a digit or byte of the address, check sum unchanged
    const FrameAudit::Frame f = FrameAudit::decode(frame);
    EXPECT_FALSE(f.valid);
    EXPECT_TRUE(f.describe().contains(QLatin1String("NOT A VALID REQUEST")))
        << f.describe().toStdString();

    // Whatever it was meant to be, the audit cannot call it harmless.
    ModbusMaster master;
    FrameAudit audit(&master);
    const FrameAudit::Mark mark = audit.mark();
    emit master.frameTraffic(true, frame, 0);
    emit master.frameTraffic(false, frame, 0); // answers are not the master's doing
    EXPECT_EQ(audit.since(mark).size(), 1);
    EXPECT_EQ(audit.writeCountSince(mark), 1);
}

INSTANTIATE_TEST_SUITE_P(Framing, FrameAuditDecodeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ascii" : "Rtu"; });

// A master on an in-memory line with the simulated drive behind it.
class FrameAuditMasterTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        qputenv("TORVANE_PORT1", "fake-device");
        fake = new FakeTransport;
        master.setTransport(fake);
        master.setProtocolMode(GetParam());
        master.setTimeout(500);
        ASSERT_TRUE(drive.setup(GetParam())) << "delivered register map missing";
        drive.attach(fake);
        ASSERT_TRUE(master.openPort()) << master.openError();
    }
    void TearDown() override { qunsetenv("TORVANE_PORT1"); }

    bool sendAndWait(int handle) {
        const int before = int(fake->written().size());
        if (!master.sendOnce(handle))
            return false;
        return QTest::qWaitFor(
            [&] { return fake->written().size() > before && master.pendingCount() == 0; }, 3000);
    }

    ModbusMaster master;
    FakeTransport* fake = nullptr;
    InProcessDrive drive;
};

TEST_P(FrameAuditMasterTest, WritesSinceAMarkAreWhatTheDriveWasSent) {
    FrameAudit audit(&master);
    const int set = drive.addr(QStringLiteral("CurrParamSet"));
    const int step0 = drive.addr(QStringLiteral("Step0Nr"));
    const int blcOff = drive.addr(QStringLiteral("BlcOff"));
    ASSERT_GE(set, 0);
    ASSERT_GE(step0, 0);
    ASSERT_GE(blcOff, 0);

    ASSERT_TRUE(master.defineRegisterRead(1, 1, set, 1, 1000));
    ASSERT_TRUE(sendAndWait(1));
    const FrameAudit::Mark mark = audit.mark();
    ASSERT_TRUE(master.defineRegisterBlockWrite(2, 1, step0, 2, 50));
    master.setRegisterBuffer(2, 0, 0xFFF6);
    master.setRegisterBuffer(2, 1, 0x8A3D);
    ASSERT_TRUE(sendAndWait(2));
    ASSERT_TRUE(master.defineBitWrite(3, 1, blcOff, 50));
    master.setBitBuffer(3, 0, 1);
    ASSERT_TRUE(sendAndWait(3));
    ASSERT_TRUE(sendAndWait(1));

    ASSERT_EQ(audit.frames().size(), 4);
    EXPECT_TRUE(audit.frames().first().isRead());
    const QVector<FrameAudit::Frame> writes = audit.writesSince(mark);
    ASSERT_EQ(writes.size(), 2) << FrameAudit::describe(audit.frames()).toStdString();
    EXPECT_EQ(writes[0].function, 16);
    EXPECT_EQ(writes[0].address, step0);
    EXPECT_EQ(writes[0].values, (QVector<quint16>{0xFFF6, 0x8A3D}));
    EXPECT_TRUE(writes[0].covers(step0 + 1));
    EXPECT_EQ(writes[1].function, 5);
    EXPECT_EQ(writes[1].address, blcOff);
    EXPECT_EQ(writes[1].values, QVector<quint16>{1});
    for (const FrameAudit::Frame& f : audit.frames()) {
        EXPECT_TRUE(f.valid) << f.describe().toStdString();
        EXPECT_EQ(f.ascii, GetParam() == 1);
    }
    // The drive holds what the audit says it was sent.
    EXPECT_EQ(drive.model().storage().reg(step0), 0xFFF6);
    EXPECT_EQ(drive.model().storage().reg(step0 + 1), 0x8A3D);
    EXPECT_EQ(drive.model().storage().coil(blcOff), 1);
    EXPECT_EQ(audit.since(audit.mark()).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Framing, FrameAuditMasterTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Ascii" : "Rtu"; });

} // namespace
