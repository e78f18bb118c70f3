// The simulated drive under the control panel's and the procedures' command bits.
#include "drive_model.h"
#include "support/in_process_drive.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

class DriveUnderCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drive.setup(0)); }

    DriveModel& model() { return drive.model(); }
    DriveStorage& storage() { return drive.model().storage(); }

    // A command bit as the master writes it.
    void writeBit(const char* name, int value) {
        ModbusPdu::Request r;
        r.function = ModbusPdu::WriteSingleCoil;
        r.address = quint16(drive.addr(QString::fromLatin1(name)));
        r.bits = {quint8(value)};
        const QByteArray answer = model().execute(r);
        ASSERT_EQ(quint8(answer.at(0)), ModbusPdu::WriteSingleCoil) << name;
    }
    void run(int ms) {
        for (int t = 0; t < ms; t += 50)
            model().tick(50, QDateTime::currentDateTime());
    }
    int status(int position) { return storage().reg(QStringLiteral("Status%1").arg(position)); }

    InProcessDrive drive;
};

TEST_F(DriveUnderCommandsTest, StatusPositionEightShowsTheCommandBits) {
    struct Case {
        int blcOff;
        int enable;
        int direct;
        int position8;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 2}, {1, 1, 0, 3}, {1, 1, 1, 3}};
    for (const Case& c : cases) {
        writeBit("BlcOff", c.blcOff);
        writeBit("Enable", c.enable);
        writeBit("Direct", c.direct);
        EXPECT_EQ(status(8), c.position8) << c.blcOff << c.enable << c.direct;
        run(50);
        EXPECT_EQ(status(8), c.position8) << c.blcOff << c.enable << c.direct;
    }
}

TEST_F(DriveUnderCommandsTest, SpeedRampsToTheReferenceAndDirectReversesIt) {
    storage().setValue(QStringLiteral("Step0Nr"), 20.0);
    struct Case {
        int blcOff;
        int enable;
        int direct;
        double speed;
    } cases[] = {
        {1, 1, 0, 20.0},  // modulation on: the reference
        {1, 1, 1, -20.0}, // reversed
        {1, 0, 1, 0.0},   // reference not enabled: the drive stops
        {0, 1, 0, 0.0},   // blocked: stops
    };
    for (const Case& c : cases) {
        writeBit("BlcOff", c.blcOff);
        writeBit("Enable", c.enable);
        writeBit("Direct", c.direct);
        // A ramp, not a jump: after one tick the speed is on its way.
        const double before = model().speed();
        run(50);
        if (before != c.speed) {
            EXPECT_NE(model().speed(), c.speed) << c.speed;
        }
        run(1000);
        EXPECT_NEAR(model().speed(), c.speed, 1e-9);
        EXPECT_NEAR(storage().value(QStringLiteral("Nr")), c.speed, 0.01);
    }
}

TEST_F(DriveUnderCommandsTest, ResetClearsTheTrip) {
    ASSERT_TRUE(model().trip(4));
    EXPECT_NE(status(4), 0);
    writeBit("Reset", 1);
    EXPECT_FALSE(model().isTripped());
    EXPECT_EQ(status(4), 0);
    EXPECT_EQ(storage().coil(QStringLiteral("Reset")), 0);
}

// Each procedure waits for modulation, shows mode "a" at position 13 while it runs, then the
// drive clears its request bit.
TEST_F(DriveUnderCommandsTest, ProceduresShowModeAThenClearTheirBit) {
    for (const char* bit : {"AutoSetup", "Enc_Eval_Acorr1"}) {
        writeBit("BlcOff", 0);
        writeBit(bit, 1);
        run(200);
        EXPECT_EQ(status(13), 0) << bit; // waits for modulation
        EXPECT_EQ(storage().coil(QString::fromLatin1(bit)), 1) << bit;
        writeBit("BlcOff", 1);
        writeBit("Enable", 1);
        run(100);
        EXPECT_EQ(status(13), 1) << bit;
        run(DriveModel::AutoSetupMs);
        EXPECT_EQ(status(13), 0) << bit;
        EXPECT_EQ(storage().coil(QString::fromLatin1(bit)), 0) << bit;
        writeBit("Enable", 0);
    }
}

} // namespace
