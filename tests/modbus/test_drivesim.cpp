#include "support/drive_sim_process.h"
#include "support/result_recorder.h"

#include "core/codecs.h"
#include "core/program_folder.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "modbus/mbap_frame.h"
#include "modbus/modbus_master.h"
#include "modbus/rtu_frame.h"
#include "modbus/serial_line.h"
#include "sim_drive.h"

#include <QDeadlineTimer>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The master and the simulated drive over a pseudo-terminal, in one framing.
class MasterAndDrive {
public:
    explicit MasterAndDrive(const DriveSimProcess::Config& config) : sim(config) {}

    bool start(QString* error) {
        if (!map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml")), error))
            return false;
        if (!sim.start(error))
            return false;
        sim.usePort(1);
        master.setConnection(1);
        master.setBaudRate(7);
        master.setProtocolMode(sim.process().arguments().contains(QStringLiteral("ascii")) ? 1 : 0);
        master.setDataBits(1);
        master.setParity(0);
        master.setStopBits(0);
        master.setTimeout(500);
        if (!master.openPort()) {
            *error = QStringLiteral("open failed: %1").arg(master.openError());
            return false;
        }
        return true;
    }
    int addr(const char* name) const {
        const RegisterRow* row = map.findRow(QString::fromLatin1(name));
        EXPECT_TRUE(row) << name;
        return row ? row->addr : -1;
    }
    // Sends the handle once and waits for its result.
    int send(int handle) {
        EXPECT_TRUE(master.sendOnce(handle));
        return recorder.waitForHandle(handle, 5000);
    }

    RegisterMap map;
    DriveSimProcess sim;
    ModbusMaster master;
    ResultRecorder recorder{&master};
};

DriveSimProcess::Config configFor(const char* mode) {
    DriveSimProcess::Config c;
    c.mode = QString::fromLatin1(mode);
    return c;
}

class DriveOverPty : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        link = std::make_unique<MasterAndDrive>(configFor(GetParam()));
        QString error;
        ASSERT_TRUE(link->start(&error)) << error.toStdString();
    }
    std::unique_ptr<MasterAndDrive> link;
};

} // namespace

TEST_P(DriveOverPty, EveryFunctionReachesTheDrive) {
    MasterAndDrive& l = *link;
    // 03: the identification, two characters a register, low byte first.
    ASSERT_TRUE(l.master.defineRegisterRead(2, 1, l.addr("SoftRelease1"), 7, 500));
    ASSERT_EQ(l.send(2), 0);
    QByteArray text;
    for (int i = 0; i < 7; ++i) {
        const quint16 w = quint16(l.master.registerBuffer(2, i));
        text.append(char(w & 0xFF)).append(char(w >> 8));
    }
    EXPECT_TRUE(text.startsWith("VIC-032-")) << text.constData();

    // 06 and 16.
    ASSERT_TRUE(l.master.defineRegisterWrite(3, 1, l.addr("Fpwm"), 50));
    l.master.setRegisterBuffer(3, 0, 7);
    ASSERT_EQ(l.send(3), 0);
    EXPECT_EQ(l.sim.get(QStringLiteral("Fpwm")), 7);
    const int first = l.addr("Control_VIN1");
    ASSERT_TRUE(l.master.defineRegisterBlockWrite(3, 1, first, 6, 50));
    for (int i = 0; i < 6; ++i)
        l.master.setRegisterBuffer(3, i, i == 5 ? -2 : 100 + i);
    ASSERT_EQ(l.send(3), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l.sim.get(QString::number(first + i)), 100 + i);
    EXPECT_EQ(l.sim.get(QString::number(first + 5)), 0xFFFE);

    // 05, 15 and 01.
    ASSERT_TRUE(l.master.defineBitWrite(34, 1, l.addr("Direct"), 50));
    l.master.setBitBuffer(34, 0, 1);
    ASSERT_EQ(l.send(34), 0);
    EXPECT_EQ(l.sim.get(QStringLiteral("Direct")), 1);
    const int to1 = l.addr("TO1_State");
    ASSERT_TRUE(l.master.defineBitBlockWrite(30, 1, to1, 4, 50));
    const int pattern[] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        l.master.setBitBuffer(30, i, pattern[i]);
    ASSERT_EQ(l.send(30), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l.sim.get(QString::number(to1 + i)), pattern[i]);
    l.sim.set(QString::number(to1 + 1), 1);
    ASSERT_TRUE(l.master.defineBitRead(4, 1, to1, 4, 500));
    ASSERT_EQ(l.send(4), 0);
    EXPECT_EQ(l.master.bitBuffer(4, 0), 1);
    EXPECT_EQ(l.master.bitBuffer(4, 1), 1);
    EXPECT_EQ(l.master.bitBuffer(4, 2), 1);
    EXPECT_EQ(l.master.bitBuffer(4, 3), 1);
}

TEST_P(DriveOverPty, ExceptionsComeBackAsTheirCodes) {
    MasterAndDrive& l = *link;
    // 2: one past the monitor block, where the map has a gap.
    ASSERT_TRUE(l.master.defineRegisterRead(4, 1, l.addr("ROUT_Reg") + 1, 1, 500));
    EXPECT_EQ(l.send(4), 2);
    ASSERT_TRUE(l.master.defineRegisterRead(4, 1, l.addr("Zadanie"), 46, 500));
    EXPECT_EQ(l.send(4), 2) << "a block running past the end";
    // 17: values the drive only reports.
    ASSERT_TRUE(l.master.defineRegisterWrite(3, 1, l.addr("Iss"), 50));
    EXPECT_EQ(l.send(3), 17);
    ASSERT_TRUE(l.master.defineRegisterWrite(3, 1, l.addr("Status1"), 50));
    EXPECT_EQ(l.send(3), 17);
    ASSERT_TRUE(l.master.defineBitWrite(30, 1, l.addr("LIN1_State"), 50));
    EXPECT_EQ(l.send(30), 17);
    // 16: a parameter that may change only while blocked, with modulation enabled.
    ASSERT_TRUE(l.master.defineRegisterWrite(3, 1, l.addr("Isnom1"), 50));
    l.master.setRegisterBuffer(3, 0, 120);
    EXPECT_EQ(l.send(3), 0) << "blocked: accepted";
    l.sim.set(QStringLiteral("BlcOff"), 1);
    l.sim.set(QStringLiteral("Enable"), 1);
    EXPECT_EQ(l.send(3), 16);
    ASSERT_TRUE(l.master.defineRegisterBlockWrite(3, 1, l.addr("Isnom1"), 2, 50));
    EXPECT_EQ(l.send(3), 16) << "one locked register spoils the block";
    // 1, and any other code, as the drive answers them.
    l.sim.ok(QStringLiteral("fault exception %1 1").arg(l.addr("Fpwm")));
    l.sim.ok(QStringLiteral("fault exception %1 4").arg(l.addr("Udc_nom")));
    ASSERT_TRUE(l.master.defineRegisterRead(4, 1, l.addr("Fpwm"), 1, 500));
    EXPECT_EQ(l.send(4), 1);
    ASSERT_TRUE(l.master.defineRegisterRead(4, 1, l.addr("Udc_nom"), 1, 500));
    EXPECT_EQ(l.send(4), 4);
}

TEST_P(DriveOverPty, NoAnswerAndSpoiledAnswersAreReportedAndTheLinkRecovers) {
    MasterAndDrive& l = *link;
    ASSERT_TRUE(l.master.defineRegisterRead(5, 1, l.addr("Status1"), 12, 500));
    struct Case {
        const char* fault;
        int expected;
    } const cases[] = {
        {"silent 1", ModbusMaster::ErrorNoAnswer},    {"corrupt 1", ModbusMaster::ErrorCorrupted},
        {"truncate 1", ModbusMaster::ErrorCorrupted}, {"wrongslave 1", ModbusMaster::ErrorNoAnswer},
        {"garbage 1", ModbusMaster::ErrorCorrupted},
    };
    for (const Case& c : cases) {
        l.sim.ok(QStringLiteral("fault ") + QLatin1String(c.fault));
        EXPECT_EQ(l.send(5), c.expected) << c.fault;
        EXPECT_EQ(l.send(5), 0) << "after " << c.fault;
    }
}

TEST_P(DriveOverPty, AnAnswerAfterTheTimeOutIsNotTakenForTheNext) {
    MasterAndDrive& l = *link;
    l.master.setTimeout(300);
    ASSERT_TRUE(l.master.defineRegisterRead(5, 1, l.addr("Status1"), 12, 500));
    ASSERT_TRUE(l.master.defineRegisterRead(2, 1, l.addr("SoftRelease1"), 7, 500));
    l.sim.ok(QStringLiteral("fault delay 600 1"));
    EXPECT_EQ(l.send(5), ModbusMaster::ErrorNoAnswer);
    // The late status answer arrives while the master waits for, or has got, this one.
    const int second = l.send(2);
    EXPECT_TRUE(second == 0 || second == ModbusMaster::ErrorCorrupted) << second;
    QTest::qWait(400); // past the late answer
    EXPECT_EQ(l.send(2), 0);
    EXPECT_EQ(quint16(l.master.registerBuffer(2, 0)) & 0xFF, 'V');
}

TEST_P(DriveOverPty, PollingWhileSendOnceRequestsComeAndGo) {
    MasterAndDrive& l = *link;
    const int count = GetParam() == QLatin1String("ascii") ? 26 : 45;
    ASSERT_TRUE(l.master.defineRegisterRead(1, 1, l.addr("Zadanie"), count, 0));
    ASSERT_TRUE(l.master.defineRegisterRead(5, 1, l.addr("Status1"), 12, 0));
    ASSERT_TRUE(l.master.defineRegisterWrite(3, 1, l.addr("Fpwm"), 50));
    int writes = 0;
    QObject::connect(&l.master, &ModbusMaster::resultOk, &l.master, [&](int h) {
        if (h == 3 && ++writes < 10) {
            l.master.setRegisterBuffer(3, 0, writes);
            l.master.sendOnce(3);
            l.master.sendOnce(5);
        }
    });
    ASSERT_TRUE(l.master.startPolling(1));
    l.master.setRegisterBuffer(3, 0, 0);
    ASSERT_TRUE(l.master.sendOnce(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return l.recorder.countFor(3) >= 10; }, 15000));
    l.master.stopPolling(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return l.master.pendingCount() == 0; }, 3000));
    QTest::qWait(50);
    for (const ResultRecorder::Result& r : l.recorder.results())
        EXPECT_EQ(r.error, 0) << r.handle;
    EXPECT_EQ(l.recorder.countFor(5), 9);
    EXPECT_GE(l.recorder.countFor(1), 9) << "polling went on between the writes";
    EXPECT_EQ(l.sim.get(QStringLiteral("Fpwm")), 9);
    // The drive saw exactly one request per result and nothing it had to throw away.
    const QString stats = l.sim.ok(QStringLiteral("stats"));
    EXPECT_EQ(
        stats,
        QStringLiteral("requests=%1 answered=%1 ignored=0 broadcast=0").arg(l.recorder.count()));
}

TEST_P(DriveOverPty, SecondOpenIs48) {
    EXPECT_FALSE(link->master.openPort());
    EXPECT_EQ(link->master.openError(), ModbusMaster::OpenAlreadyOpen);
    EXPECT_TRUE(link->master.isPortOpen());
}

TEST_P(DriveOverPty, LineThatVanishesMidTransactionReportsAndClosesThePort) {
    MasterAndDrive& l = *link;
    l.master.setTimeout(2000);
    QSignalSpy lost(&l.master, &ModbusMaster::portLost);
    ASSERT_TRUE(l.master.defineRegisterRead(1, 1, l.addr("Zadanie"), 20, 0));
    ASSERT_TRUE(l.master.defineRegisterRead(5, 1, l.addr("Status1"), 12, 0));
    l.sim.ok(QStringLiteral("fault silent"));
    ASSERT_TRUE(l.master.startPolling(1));
    ASSERT_TRUE(l.master.sendOnce(5));
    QTest::qWait(50); // the poll is on the line, unanswered
    l.sim.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return l.recorder.count() >= 2; }, 1500))
        << "the loss was noticed only by the time-out, or not at all";
    for (const ResultRecorder::Result& r : l.recorder.results())
        EXPECT_EQ(r.error, ModbusMaster::ErrorNoAnswer);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(l.master.isPortOpen());
    EXPECT_FALSE(l.master.sendOnce(5));
    EXPECT_FALSE(l.master.openPort()) << "the device is gone";
    EXPECT_NE(l.master.openError(), 0);
}

INSTANTIATE_TEST_SUITE_P(Framings, DriveOverPty, ::testing::Values("rtu", "ascii"),
                         [](const auto& info) { return std::string(info.param); });

// Several drives behind one pseudo-terminal: each answers its own address with its own
// storage, the others stay silent as on a real pair, and the console reaches each by address.
TEST(DriveSimLine, EachDriveAnswersItsOwnAddress) {
    DriveSimProcess::Config c;
    c.drives = QStringLiteral("1:VIC:4,7:SIO:1");
    MasterAndDrive l(c);
    QString error;
    ASSERT_TRUE(l.start(&error)) << error.toStdString();
    const auto release = [&](int slave) {
        EXPECT_TRUE(l.master.defineRegisterRead(2, slave, l.addr("SoftRelease1"), 7, 500));
        if (l.send(2) != 0)
            return QByteArray("no answer");
        QByteArray text;
        for (int i = 0; i < 7; ++i) {
            const quint16 w = quint16(l.master.registerBuffer(2, i));
            text.append(char(w & 0xFF)).append(char(w >> 8));
        }
        return text.left(7);
    };
    EXPECT_EQ(release(1), QByteArray("VIC-032"));
    EXPECT_EQ(release(7), QByteArray("SIO-010"));
    EXPECT_EQ(release(9), QByteArray("no answer"));

    l.sim.ok(1, QStringLiteral("set Fpwm 3"));
    l.sim.ok(7, QStringLiteral("set Fpwm 5"));
    for (const int slave : {1, 7}) {
        ASSERT_TRUE(l.master.defineRegisterRead(4, slave, l.addr("Fpwm"), 1, 500));
        ASSERT_EQ(l.send(4), 0) << slave;
        EXPECT_EQ(l.master.registerBuffer(4, 0), slave == 1 ? 3 : 5) << slave;
    }
    // Without a prefix the console talks to the selected drive, the first one at the start.
    EXPECT_EQ(l.sim.get(QStringLiteral("Fpwm")), 3);
    EXPECT_EQ(l.sim.ok(QStringLiteral("drive")), QStringLiteral("1 of 1,7"));
    l.sim.ok(QStringLiteral("drive 7"));
    EXPECT_EQ(l.sim.get(QStringLiteral("Fpwm")), 5);
    EXPECT_TRUE(l.sim.command(QStringLiteral("drive 9")).constLast().startsWith("error"));
    EXPECT_TRUE(l.sim.command(QStringLiteral("@9 get Fpwm")).constLast().startsWith("error"));

    l.sim.ok(QStringLiteral("fault silent"));
    EXPECT_EQ(release(7), QByteArray("no answer"));
    EXPECT_EQ(release(1), QByteArray("VIC-032"));
    EXPECT_EQ(l.sim.ok(1, QStringLiteral("stats")).section(QLatin1Char(' '), 0, 1),
              QStringLiteral("requests=3 answered=3"));
}

// The life of the drive, seen through the master.
class DriveBehaviour : public ::testing::Test {
protected:
    void SetUp() override {
        DriveSimProcess::Config c;
        c.type = QStringLiteral("SIO");
        c.size = 1;
        c.extra = {QStringLiteral("--firmware"), QStringLiteral("140101")};
        link = std::make_unique<MasterAndDrive>(c);
        QString error;
        ASSERT_TRUE(link->start(&error)) << error.toStdString();
        ASSERT_TRUE(link->master.defineRegisterRead(5, 1, link->addr("Status1"), 12, 500));
    }
    int status(int index) { // 0-based position in the twelve status registers
        EXPECT_EQ(link->send(5), 0);
        return link->master.registerBuffer(5, index);
    }
    void writeBit(int handle, const char* name, int value) {
        ASSERT_TRUE(link->master.defineBitWrite(handle, 1, link->addr(name), 50));
        link->master.setBitBuffer(handle, 0, value);
        ASSERT_EQ(link->send(handle), 0) << name;
    }
    std::unique_ptr<MasterAndDrive> link;
};

TEST_F(DriveBehaviour, IdentificationCarriesTypeSizeCodeAndFirmware) {
    ASSERT_TRUE(link->master.defineRegisterRead(2, 1, link->addr("SoftRelease1"), 7, 500));
    ASSERT_EQ(link->send(2), 0);
    QByteArray text;
    for (int i = 0; i < 7; ++i) {
        const quint16 w = quint16(link->master.registerBuffer(2, i));
        text.append(char(w & 0xFF)).append(char(w >> 8));
    }
    EXPECT_EQ(text, QByteArray("SIO-010-140101"));
}

TEST_F(DriveBehaviour, SpeedFollowsTheReferenceWhileModulationIsEnabled) {
    MasterAndDrive& l = *link;
    const RegisterRow* low = l.map.findRow(QStringLiteral("Step0Nr_fr"));
    ASSERT_TRUE(low);
    const auto words = Codec::encodePair(30.0, *low);
    ASSERT_TRUE(l.master.defineRegisterBlockWrite(3, 1, l.addr("Step0Nr"), 2, 50));
    l.master.setRegisterBuffer(3, 0, words.first);
    l.master.setRegisterBuffer(3, 1, words.second);
    ASSERT_EQ(l.send(3), 0);
    EXPECT_EQ(status(6), 0) << "position 8: blocked";

    writeBit(32, "BlcOff", 1);
    EXPECT_EQ(status(6), 1);
    writeBit(33, "Enable", 1);
    EXPECT_EQ(status(6), 3);
    const RegisterRow* nr = l.map.findRow(QStringLiteral("Nr"));
    ASSERT_TRUE(nr);
    ASSERT_TRUE(l.master.defineRegisterRead(1, 1, l.addr("Zadanie"), 45, 0));
    double speed = 0;
    auto readSpeed = [&] {
        EXPECT_EQ(l.send(1), 0);
        const int at = nr->addr - l.addr("Zadanie");
        speed =
            l.master.registerBuffer(1, at) + quint16(l.master.registerBuffer(1, at + 1)) / 65536.0;
        return speed;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(readSpeed() - 30.0) < 0.01; }, 3000))
        << speed;
    EXPECT_EQ(status(7), 2) << "position 9: speed reached";
    writeBit(34, "Direct", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(readSpeed() + 30.0) < 0.01; }, 3000))
        << speed;
    writeBit(33, "Enable", 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(readSpeed()) < 0.01; }, 3000)) << speed;
    EXPECT_EQ(status(6), 1);
}

TEST_F(DriveBehaviour, TripShowsInStatusAndHistoryUntilReset) {
    MasterAndDrive& l = *link;
    link->sim.ok(QStringLiteral("trip 13")); // undervoltage: position 2 shows 3
    EXPECT_EQ(status(1), 3);
    EXPECT_EQ(status(7), 0) << "not ready while tripped";
    ASSERT_TRUE(l.master.defineRegisterRead(4, 1, l.addr("History1"), 4, 500));
    ASSERT_EQ(l.send(4), 0);
    EXPECT_EQ(l.master.registerBuffer(4, 0), 13);
    l.sim.ok(QStringLiteral("trip 1"));
    ASSERT_EQ(l.send(4), 0);
    EXPECT_EQ(l.master.registerBuffer(4, 0), 1);
    EXPECT_EQ(l.master.registerBuffer(4, 1), 13) << "the older trip moves down";
    EXPECT_EQ(status(0), 2);
    writeBit(31, "Reset", 1);
    EXPECT_EQ(status(0), 0);
    EXPECT_EQ(status(1), 0);
    EXPECT_EQ(l.sim.get(QStringLiteral("Reset")), 0) << "the command bit clears itself";
}

TEST_F(DriveBehaviour, AutoSetupShowsInPosition13WhileItRuns) {
    writeBit(30, "AutoSetup", 1);
    EXPECT_EQ(status(10), 0) << "waits for modulation";
    writeBit(32, "BlcOff", 1);
    writeBit(33, "Enable", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status(10) == 1; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return status(10) == 0; }, 6000));
    EXPECT_EQ(link->sim.get(QStringLiteral("AutoSetup")), 0);
}

TEST(DriveSimStart, StorageStartsFromTheTypesTemplate) {
    SchemaDocument doc;
    ASSERT_TRUE(doc.load(ProgramFolder::sysFile(QStringLiteral("def_SIO.stp"))));
    RegisterMap map;
    ASSERT_TRUE(map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"))));
    DriveSimProcess::Config c;
    c.type = QStringLiteral("SIO");
    c.size = 1;
    DriveSimProcess sim(c);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    // Encoded as a transfer encodes them, the SIO speed limits four times coarser (the rated
    // current is the power size's, below).
    for (const char* name : {"Fpwm", "Nrmax1", "ZI_Tr1"}) {
        const QString n = QString::fromLatin1(name);
        const RegisterRow* row = map.findRow(n);
        ASSERT_TRUE(row && doc.contains(n)) << name;
        const quint16 expected =
            Codec::encodeSingle(doc.number(n) / Codec::speedFactor(n, SchemaType::Sio), *row);
        EXPECT_NE(expected, 0) << name;
        EXPECT_EQ(sim.get(n), expected) << name;
    }
    EXPECT_GT(sim.get(QStringLiteral("Isnom1")), 0);
    const QString release = doc.value(QStringLiteral("SoftRelease"));
    ASSERT_GE(release.size(), 14);
    const int first = sim.get(QStringLiteral("SoftRelease1"));
    EXPECT_EQ(char(first & 0xFF), 'S');
    // The firmware part comes from the template's own release text.
    const int last = sim.get(QStringLiteral("SoftRelease7"));
    EXPECT_EQ(char(last & 0xFF), release.at(12).toLatin1());
    EXPECT_EQ(char(last >> 8), release.at(13).toLatin1());
}

TEST(DriveSimStart, WithoutTemplateEverythingIsZero) {
    DriveSimProcess::Config c;
    c.extra = {QStringLiteral("--template"), QStringLiteral("none")};
    DriveSimProcess sim(c);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    EXPECT_EQ(sim.get(QStringLiteral("Fpwm")), 0);
    EXPECT_EQ(sim.get(QStringLiteral("Isnom1")), 0);
}

TEST(DriveSimStart, CommandLineIsCheckedAndTheLinkRemovedOnExit) {
    QProcess help;
    help.start(DriveSimProcess::executable(), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(5000));
    EXPECT_EQ(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput();
    for (const char* option : {"--type", "--size", "--mode", "--address", "--pty", "--device",
                               "--baud", "--parity", "--data-bits", "--stop-bits", "--emulate-baud",
                               "--drives", "fault delay", "fault exception", "@N COMMAND"})
        EXPECT_TRUE(text.contains(option)) << option;

    const QStringList bad[] = {{QStringLiteral("--type"), QStringLiteral("XYZ")},
                               {QStringLiteral("--size"), QStringLiteral("10")},
                               {QStringLiteral("--mode"), QStringLiteral("tcp")},
                               {QStringLiteral("--address"), QStringLiteral("0")},
                               {QStringLiteral("--bogus")},
                               {QStringLiteral("--drives"), QStringLiteral("1:VIC:4,1:SIO:2")},
                               {QStringLiteral("--drives"), QStringLiteral("1:XYZ:4")},
                               {QStringLiteral("--drives"), QStringLiteral("0:VIC:4")},
                               {QStringLiteral("--drives"), QStringLiteral("7:VIC")},
                               {QStringLiteral("--drives"), QStringLiteral("1:VIC:4"),
                                QStringLiteral("--address"), QStringLiteral("3")},
                               {}};
    for (const QStringList& args : bad) {
        QProcess p;
        p.start(DriveSimProcess::executable(),
                args + (args.isEmpty() ? QStringList() : QStringList{"--pty", "/tmp/x"}));
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), 2) << args.join(' ').toStdString();
    }

    auto sim = std::make_unique<DriveSimProcess>();
    QString error;
    ASSERT_TRUE(sim->start(&error)) << error.toStdString();
    const QString link = sim->portPath();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    sim->process().terminate();
    ASSERT_TRUE(sim->process().waitForFinished(5000));
    EXPECT_FALSE(QFileInfo::exists(link) || QFileInfo(link).isSymLink());
}

namespace {

// Before it is ready the simulator says the line a master needs to reach it, in the words
// scripts hand to the program (TORVANE_LINK).
TEST(DriveSimStart, SaysItsLineBeforeItIsReady) {
    QTemporaryDir dir;
    QProcess p;
    p.start(DriveSimProcess::executable(),
            {"--mode", "ascii", "--baud", "9600", "--parity", "even", "--data-bits", "7",
             "--stop-bits", "2", "--address", "7", "--pty", dir.filePath("drive")});
    QByteArray out;
    QDeadlineTimer deadline(10000);
    while (!out.contains("ready") && !deadline.hasExpired() && p.waitForReadyRead(1000))
        out += p.readAllStandardOutput();
    p.terminate();
    p.waitForFinished(5000);
    ASSERT_TRUE(out.contains("ready")) << out.toStdString();
    const int line = out.indexOf("torvane-drivesim line: ");
    ASSERT_GE(line, 0) << out.toStdString();
    EXPECT_LT(line, out.indexOf("ready"));
    EXPECT_EQ(out.mid(line, out.indexOf('\n', line) - line),
              "torvane-drivesim line: mode=ascii baud=9600 data-bits=7 parity=even stop-bits=2 "
              "address=7");
}

} // namespace

namespace {

// A drive of each power size starts as a new schema of that size would: the template's values
// with NodesMaxList's defaults for the size, every one of them within the size's maximum.
TEST(DriveSimStart, EveryPowerSizeStartsWithinItsOwnLimits) {
    RegisterMap map;
    ASSERT_TRUE(map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"))));
    QFile file(ProgramFolder::sysFile(QStringLiteral("NodesMaxList.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument nodes;
    ASSERT_TRUE(bool(nodes.setContent(file.readAll())));
    const struct {
        SchemaType type;
        const char* element;
    } types[] = {{SchemaType::Sio, "SIO"},
                 {SchemaType::Vic, "VIC"},
                 {SchemaType::Vsc, "VSC"},
                 {SchemaType::Vio, "VIO"}};
    int checked = 0;
    for (const auto& t : types) {
        QDomElement size =
            nodes.documentElement().firstChildElement(QLatin1String(t.element)).firstChildElement();
        for (int powerSize = 1; !size.isNull(); ++powerSize, size = size.nextSiblingElement()) {
            SimOptions options;
            SimOptions::Drive d;
            d.schemaType = t.type;
            d.powerSize = powerSize;
            SimDrive drive(1, SerialLine::Rtu);
            QString error;
            ASSERT_TRUE(drive.setup(map, d, options, &error)) << error.toStdString();
            for (QDomElement node = size.firstChildElement(); !node.isNull();
                 node = node.nextSiblingElement()) {
                const double def = node.attribute(QStringLiteral("Def")).toDouble();
                const double max = node.attribute(QStringLiteral("Max")).toDouble();
                for (int set = 1; set <= 4; ++set) {
                    const QString name =
                        node.attribute(QStringLiteral("name")) + QString::number(set);
                    const RegisterRow* row = map.findRow(name);
                    if (!row || !drive.templateDoc.contains(name))
                        continue;
                    const double held = drive.model.storage().value(name);
                    const std::string where = QStringLiteral("%1 size %2 %3")
                                                  .arg(QLatin1String(t.element))
                                                  .arg(size.tagName(), name)
                                                  .toStdString();
                    EXPECT_NEAR(held, def, row->scale) << where;
                    EXPECT_LE(held, max + row->scale / 2) << where;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 0);

    // The case that was seen: a 10 А VIC held the 32 А drive's rated current.
    SimOptions options;
    SimOptions::Drive d;
    d.schemaType = SchemaType::Vic;
    d.powerSize = 1;
    SimDrive small(1, SerialLine::Rtu);
    QString error;
    ASSERT_TRUE(small.setup(map, d, options, &error)) << error.toStdString();
    EXPECT_NEAR(small.model.storage().value(QStringLiteral("Isnom1")), 8.8, 1e-6);
    EXPECT_NEAR(small.model.storage().value(QStringLiteral("RS_max3")), 15.0, 1e-6);
    EXPECT_EQ(small.model.releaseText().left(7), QStringLiteral("VIC-010"));
}

// A raw Modbus TCP client, to send what a master of ours never would.
class RawClient {
public:
    bool connectTo(int port) {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        return m_socket.waitForConnected(5000);
    }
    void send(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // The next whole answer in Modbus TCP framing; an empty array when none came in 5 s.
    QByteArray nextTcpAnswer() {
        QDeadlineTimer deadline(5000);
        for (;;) {
            MbapFrame::Header h;
            if (MbapFrame::readHeader(m_buffer, &h) && m_buffer.size() >= MbapFrame::frameSize(h)) {
                QByteArray frame = m_buffer.left(MbapFrame::frameSize(h));
                m_buffer.remove(0, frame.size());
                return frame;
            }
            if (deadline.hasExpired() || !waitForBytes(deadline))
                return {};
        }
    }
    // The next `size` bytes (RTU over TCP); fewer when they did not come in 5 s.
    QByteArray nextBytes(int size) {
        QDeadlineTimer deadline(5000);
        while (m_buffer.size() < size && !deadline.hasExpired() && waitForBytes(deadline)) {
        }
        QByteArray out = m_buffer.left(size);
        m_buffer.remove(0, out.size());
        return out;
    }
    // The next answer in either framing: a Modbus TCP frame, or `rtuSize` bytes.
    QByteArray nextAnswer(bool tcp, int rtuSize) {
        return tcp ? nextTcpAnswer() : nextBytes(rtuSize);
    }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool hasPending() const { return !m_buffer.isEmpty(); }

private:
    bool waitForBytes(const QDeadlineTimer& deadline) {
        if (m_socket.bytesAvailable() == 0 &&
            !m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        m_buffer += m_socket.readAll();
        return true;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

QByteArray readPdu(int address, int count = 1) {
    return QByteArray::fromHex(QStringLiteral("03%1%2")
                                   .arg(address, 4, 16, QLatin1Char('0'))
                                   .arg(count, 4, 16, QLatin1Char('0'))
                                   .toLatin1());
}

QByteArray writePdu(int address, int value) {
    return QByteArray::fromHex(QStringLiteral("06%1%2")
                                   .arg(address, 4, 16, QLatin1Char('0'))
                                   .arg(value, 4, 16, QLatin1Char('0'))
                                   .toLatin1());
}

// A Modbus TCP frame with any protocol id.
QByteArray tcpFrame(quint16 transaction, quint8 unit, const QByteArray& pdu, quint16 protocol = 0) {
    QByteArray frame = MbapFrame::encode(transaction, unit, pdu);
    frame[2] = char(protocol >> 8);
    frame[3] = char(protocol & 0xFF);
    return frame;
}

class DriveSimOverTcp : public ::testing::Test {
protected:
    void start(int framing) {
        QString error;
        ASSERT_TRUE(
            map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml")), &error));
        DriveSimProcess::Config config;
        config.tcpFraming = framing;
        sim = std::make_unique<DriveSimProcess>(config);
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        fpwm = map.findRow(QStringLiteral("Fpwm"))->addr;
    }
    RegisterMap map;
    std::unique_ptr<DriveSimProcess> sim;
    int fpwm = 0;
};

// Reached by its IP address, the drive answers unit 255 and unit 0 as itself (a write under 0
// too, carried out and answered); another unit is another slave behind it. A frame of another
// protocol is dropped and the connection goes on. Each "no answer" case is followed by a read
// that is answered: its answer coming first shows that none came for the case.
TEST_F(DriveSimOverTcp, ModbusTcpAnswersTheUnitsOfADirectlyReachedDevice) {
    start(SerialLine::Tcp);
    sim->set(QStringLiteral("Fpwm"), 5);
    struct Case {
        const char* what;
        quint8 unit;
        quint16 protocol;
        bool write;
        bool answered;
    };
    const Case cases[] = {
        {"read, unit 1", 1, 0, false, true},
        {"read, unit 255", 255, 0, false, true},
        {"read, unit 0", 0, 0, false, true},
        {"write, unit 0", 0, 0, true, true},
        {"write, unit 255", 255, 0, true, true},
        {"read, unit 2 (no drive)", 2, 0, false, false},
        {"read, protocol 1", 1, 1, false, false},
        {"write, protocol 0x1234", 255, 0x1234, true, false},
    };
    RawClient client;
    ASSERT_TRUE(client.connectTo(sim->tcpPort()));
    quint16 transaction = 100;
    int value = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int written = value + 1;
        const QByteArray pdu = c.write ? writePdu(fpwm, written) : readPdu(fpwm);
        const quint16 id = ++transaction;
        const quint16 check = ++transaction;
        // The case and, in the same segment, a plain read that is always answered.
        client.send(tcpFrame(id, c.unit, pdu, c.protocol) + tcpFrame(check, 1, readPdu(fpwm)));
        QByteArray answer = client.nextTcpAnswer();
        MbapFrame::Header h;
        ASSERT_TRUE(MbapFrame::readHeader(answer, &h));
        if (c.answered) {
            EXPECT_EQ(h.transaction, id);
            EXPECT_EQ(h.unit, c.unit) << "the answer carries the request's unit";
            const QByteArray body = answer.mid(MbapFrame::HeaderSize);
            if (c.write) {
                EXPECT_EQ(body, pdu) << "a write's answer echoes it";
                value = written;
            } else {
                EXPECT_EQ(body, QByteArray::fromHex("0302") + char(value >> 8) + char(value));
            }
            answer = client.nextTcpAnswer();
            ASSERT_TRUE(MbapFrame::readHeader(answer, &h));
        }
        EXPECT_EQ(h.transaction, check) << "nothing else answered before the check";
        EXPECT_EQ(sim->get(QStringLiteral("Fpwm")), value);
        EXPECT_TRUE(client.isConnected());
    }
    EXPECT_FALSE(client.hasPending());
}

// RTU over TCP keeps the serial line's rules: 0 is a broadcast, carried out and never
// answered, 255 is no address of the drive's.
TEST_F(DriveSimOverTcp, RtuOverTcpKeepsTheSerialLinesAddresses) {
    start(SerialLine::Rtu);
    sim->set(QStringLiteral("Fpwm"), 5);
    RawClient client;
    ASSERT_TRUE(client.connectTo(sim->tcpPort()));
    const QByteArray check = RtuFrame::encode(1, readPdu(fpwm));
    const auto checkAnswer = [](int value) {
        return RtuFrame::encode(1, QByteArray::fromHex("0302") + char(value >> 8) + char(value));
    };
    // Broadcast: carried out, the check's answer is the first to come.
    client.send(RtuFrame::encode(0, writePdu(fpwm, 7)) + check);
    EXPECT_EQ(client.nextBytes(7), checkAnswer(7));
    // 255: not the drive's.
    client.send(RtuFrame::encode(255, writePdu(fpwm, 9)) + check);
    EXPECT_EQ(client.nextBytes(7), checkAnswer(7));
    EXPECT_EQ(sim->get(QStringLiteral("Fpwm")), 7);
    EXPECT_FALSE(client.hasPending());
}

// A request or its answer in Modbus TCP framing (under a transaction id) or RTU framing.
QByteArray framed(bool tcp, quint16 transaction, const QByteArray& pdu) {
    return tcp ? tcpFrame(transaction, 1, pdu) : RtuFrame::encode(1, pdu);
}

// Every client is served at once, each getting its own answers: two clients that each send a
// run of requests at the same time both get every answer, in order, none of the other's.
TEST_F(DriveSimOverTcp, SeveralClientsAreServedAtOnce) {
    for (const bool tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "modbus-tcp" : "rtu-over-tcp");
        start(tcp ? SerialLine::Tcp : SerialLine::Rtu);
        RawClient idle;
        ASSERT_TRUE(idle.connectTo(sim->tcpPort())) << "one that holds a connection and waits";
        const int base = map.findRow(QStringLiteral("Fpwm"))->addr;
        RawClient clients[2];
        const int runs = 20;
        // Client k writes its values into register base + k.
        const auto pduOf = [&](int k, int i) { return writePdu(base + k, 1000 * (k + 1) + i); };
        for (RawClient& client : clients)
            ASSERT_TRUE(client.connectTo(sim->tcpPort()));
        for (int k = 0; k < 2; ++k) {
            QByteArray requests;
            for (int i = 0; i < runs; ++i)
                requests += framed(tcp, quint16(i), pduOf(k, i));
            clients[k].send(requests);
        }
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < runs; ++i)
                EXPECT_EQ(clients[k].nextAnswer(tcp, 8), framed(tcp, quint16(i), pduOf(k, i)))
                    << k << " " << i;
            EXPECT_EQ(sim->get(QString::number(base + k)), 1000 * (k + 1) + runs - 1);
        }
        // The idle one is served too, and nothing of the others reached it.
        idle.send(framed(tcp, 7, readPdu(base)));
        const int v = 1000 + runs - 1;
        const QByteArray read = QByteArray::fromHex("0302") + char(v >> 8) + char(v & 0xFF);
        EXPECT_EQ(idle.nextAnswer(tcp, 7), framed(tcp, 7, read));
        EXPECT_FALSE(idle.hasPending());
        sim.reset();
    }
}

} // namespace
