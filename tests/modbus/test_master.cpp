// The lambdas here record into locals of the test while it waits on them; clazy cannot tell
// that the wait ends inside the test.
// clazy:excludeall=lambda-in-connect

#include "support/fake_transport.h"
#include "support/in_process_drive.h"
#include "support/result_recorder.h"

#include "modbus/ascii_frame.h"
#include "modbus/modbus_master.h"
#include "modbus/port_map.h"
#include "modbus/rtu_frame.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// A master on a fake transport, open, RTU at 19200 unless a test says otherwise.
class MasterOnFake : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TORVANE_PORT1", "fake-device");
        master = new ModbusMaster;
        fake = new FakeTransport;
        master->setTransport(fake);
        master->setProtocolMode(0);
        master->setBaudRate(7);
        master->setTimeout(200);
        recorder = new ResultRecorder(master);
    }
    void TearDown() override {
        delete master;
        qunsetenv("TORVANE_PORT1");
    }
    void open() { ASSERT_TRUE(master->openPort()) << master->openError(); }
    void withDrive(int answerDelayMs = 1) {
        ASSERT_TRUE(drive.setup(master->protocolMode())) << "delivered register map missing";
        drive.attach(fake, answerDelayMs);
    }

    ModbusMaster* master = nullptr;
    FakeTransport* fake = nullptr;
    ResultRecorder* recorder = nullptr;
    InProcessDrive drive;
};

} // namespace

TEST_F(MasterOnFake, SettingsOutOfRangeAreRefusedAndKept) {
    struct Case {
        const char* what;
        bool (ModbusMaster::*set)(int);
        int (ModbusMaster::*get)() const;
        int bad;
        int good;
    } const cases[] = {
        {"Connection", &ModbusMaster::setConnection, &ModbusMaster::connection, 9, 8},
        {"Connection", &ModbusMaster::setConnection, &ModbusMaster::connection, 0, 1},
        {"BaudRate", &ModbusMaster::setBaudRate, &ModbusMaster::baudRate, 12, 11},
        {"ProtocolMode", &ModbusMaster::setProtocolMode, &ModbusMaster::protocolMode, 3, 2},
        {"DataBits", &ModbusMaster::setDataBits, &ModbusMaster::dataBits, 2, 0},
        {"Parity", &ModbusMaster::setParity, &ModbusMaster::parity, 3, 2},
        {"StopBits", &ModbusMaster::setStopBits, &ModbusMaster::stopBits, -1, 1},
        {"Timeout", &ModbusMaster::setTimeout, &ModbusMaster::timeout, 65536, 65535},
        {"Timeout", &ModbusMaster::setTimeout, &ModbusMaster::timeout, 0, 300},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(std::invoke(c.set, master, c.good)) << c.what;
        EXPECT_FALSE(std::invoke(c.set, master, c.bad)) << c.what;
        EXPECT_EQ(std::invoke(c.get, master), c.good) << c.what;
    }
}

TEST_F(MasterOnFake, DefinitionsOutsideTheProtocolAreNotAccepted) {
    EXPECT_TRUE(master->defineRegisterRead(1, 1, 8448, 125, 500));
    EXPECT_TRUE(master->defineBitRead(2, 247, 16640, 2000, 0));
    EXPECT_TRUE(master->defineRegisterBlockWrite(3, 1, 0xFFFF, 1, 50));
    EXPECT_TRUE(master->defineBitBlockWrite(4, 1, 16640, 1968, 50));
    EXPECT_TRUE(master->defineRegisterWrite(65535, 1, 8960, 50));
    EXPECT_FALSE(master->defineRegisterRead(1, 0, 8448, 1, 500)) << "slave 0";
    EXPECT_FALSE(master->defineRegisterRead(1, 248, 8448, 1, 500)) << "slave 248";
    EXPECT_FALSE(master->defineRegisterRead(1, 1, 8448, 126, 500)) << "126 registers";
    EXPECT_FALSE(master->defineRegisterRead(1, 1, 8448, 0, 500)) << "nothing";
    EXPECT_FALSE(master->defineRegisterBlockWrite(1, 1, 8448, 124, 50)) << "124 to write";
    EXPECT_FALSE(master->defineBitRead(1, 1, 0, 2001, 50)) << "2001 coils";
    EXPECT_FALSE(master->defineRegisterRead(1, 1, 0x10000, 1, 500)) << "address";
    EXPECT_FALSE(master->defineRegisterRead(1, 1, 0xFFFF, 2, 500)) << "past the end";
    EXPECT_FALSE(master->defineRegisterRead(1, 1, 8448, 1, -1)) << "period";
    EXPECT_FALSE(master->defineRegisterRead(-1, 1, 8448, 1, 0)) << "handle";
    EXPECT_FALSE(master->defineRegisterRead(65536, 1, 8448, 1, 0)) << "handle";
    // A refused definition leaves the earlier one in place.
    EXPECT_EQ(master->registerBuffer(1, 124), 0);
    EXPECT_TRUE(master->setRegisterBuffer(1, 124, 7));
    EXPECT_FALSE(master->setRegisterBuffer(1, 125, 7));
    EXPECT_FALSE(master->setRegisterBuffer(99, 0, 7)) << "undefined handle";
}

TEST_F(MasterOnFake, SendingNeedsAnOpenPortAndADefinition) {
    ASSERT_TRUE(master->defineRegisterRead(1, 1, 8448, 1, 0));
    EXPECT_FALSE(master->sendOnce(1));
    EXPECT_FALSE(master->startPolling(1));
    open();
    EXPECT_FALSE(master->sendOnce(2));
    EXPECT_TRUE(master->sendOnce(1));
    EXPECT_EQ(recorder->count(), 0) << "nothing is reported inside the call";
}

TEST_F(MasterOnFake, SecondOpenReports48AndAFailedOpenItsCode) {
    open();
    EXPECT_EQ(master->openError(), 0);
    EXPECT_FALSE(master->openPort());
    EXPECT_EQ(master->openError(), ModbusMaster::OpenAlreadyOpen);
    EXPECT_TRUE(master->isPortOpen()) << "the open port stays open";
    master->closePort();
    EXPECT_FALSE(master->isPortOpen());
    fake->setOpenFailure(ByteTransport::AccessDenied);
    EXPECT_FALSE(master->openPort());
    EXPECT_EQ(master->openError(), ByteTransport::AccessDenied);
    EXPECT_EQ(fake->device(), QStringLiteral("fake-device"));
}

TEST(ModbusMasterPort, PortThatDoesNotExistFailsWithACodeOtherThan48) {
    qputenv("TORVANE_PORT3", "/nonexistent/ttyUSB77");
    ModbusMaster master;
    master.setConnection(3);
    EXPECT_FALSE(master.openPort());
    EXPECT_NE(master.openError(), 0);
    EXPECT_NE(master.openError(), ModbusMaster::OpenAlreadyOpen);
    EXPECT_FALSE(master.isPortOpen());
    qunsetenv("TORVANE_PORT3");
}

TEST(ModbusMasterPort, PortMapPrefersEnvironmentOverSettings) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    settings.setValue(PortMap::settingsKey(5), QStringLiteral("/dev/ttyFromSettings"));
    qunsetenv("TORVANE_PORT5");
    EXPECT_EQ(PortMap::entry(5, &settings).device, QStringLiteral("/dev/ttyFromSettings"));
    EXPECT_EQ(PortMap::entry(5, &settings).source, PortMap::Source::Settings);
    qputenv("TORVANE_PORT5", "/tmp/drive");
    EXPECT_EQ(PortMap::entry(5, &settings).device, QStringLiteral("/tmp/drive"));
    EXPECT_EQ(PortMap::describe(5, &settings), QStringLiteral("/tmp/drive"));
    qunsetenv("TORVANE_PORT5");
    EXPECT_TRUE(PortMap::entry(9, &settings).device.isEmpty());
    EXPECT_TRUE(PortMap::entry(0, &settings).device.isEmpty());
}

TEST(ModbusMasterPort, PortNumbersMapToTheSystemsDevices) {
    using PortMap::Platform;
    const QStringList linuxPorts = {"/dev/ttyUSB1", "/dev/ttyS10", "/dev/ttyS2", "/dev/ttyUSB0"};
    struct Case {
        int port;
        Platform platform;
        QStringList system;
        const char* expected;
    } const cases[] = {
        {1, Platform::Windows, {}, "COM1"},
        {3, Platform::Windows, {"COM7"}, "COM3"}, // Port n is COMn, whatever else exists
        {8, Platform::Windows, {}, "COM8"},
        {9, Platform::Windows, {}, ""},
        {1, Platform::Unix, linuxPorts, "/dev/ttyS2"}, // shorter names first, then by name
        {2, Platform::Unix, linuxPorts, "/dev/ttyS10"},
        {4, Platform::Unix, linuxPorts, "/dev/ttyUSB1"},
        {5, Platform::Unix, linuxPorts, ""},
        {0, Platform::Unix, linuxPorts, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortMap::systemDevice(c.port, c.platform, c.system), QString(c.expected))
            << "port " << c.port << (c.platform == Platform::Windows ? " on Windows" : " on Unix");
    }
    // "COM3" is no file; only a file system of device nodes may refuse what does not exist.
    EXPECT_FALSE(PortMap::devicesAreFiles(Platform::Windows));
    EXPECT_TRUE(PortMap::devicesAreFiles(Platform::Unix));
}

TEST_F(MasterOnFake, ReadFillsTheBufferBeforeItsResult) {
    withDrive();
    open();
    const int status1 = drive.addr(QStringLiteral("Status1"));
    drive.model().storage().setReg(status1 + 2, 0xBEEF); // Status3
    ASSERT_TRUE(master->defineRegisterRead(5, 1, status1, 12, 500));
    int seen = 0;
    QObject::connect(master, &ModbusMaster::resultOk, master,
                     [&](int h) { seen = h == 5 ? master->registerBuffer(5, 2) : 0; });
    ASSERT_TRUE(master->sendOnce(5));
    ASSERT_EQ(recorder->waitForHandle(5), 0);
    EXPECT_EQ(quint16(seen), 0xBEEF);
}

// The traffic category is silent unless switched on; then it shows each frame in hex.
QStringList linkLog;
void keepLinkLog(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (QLatin1String(context.category) == QLatin1String("torvane.link"))
        linkLog << text;
}

TEST_F(MasterOnFake, TrafficIsLoggedOnlyWhenTheCategoryIsSwitchedOn) {
    withDrive();
    open();
    ASSERT_TRUE(master->defineRegisterRead(5, 1, drive.addr(QStringLiteral("Status1")), 2, 0));
    linkLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLinkLog);
    ASSERT_TRUE(master->sendOnce(5));
    EXPECT_EQ(recorder->waitForHandle(5), 0);
    EXPECT_TRUE(linkLog.isEmpty());

    QLoggingCategory::setFilterRules(QStringLiteral("torvane.link.debug=true"));
    ASSERT_TRUE(master->sendOnce(5));
    EXPECT_EQ(recorder->waitForHandle(5), 0);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    ASSERT_EQ(linkLog.size(), 2) << linkLog.join(QLatin1Char('\n')).toStdString();
    // Slave 1, function 3, two registers asked; two registers (4 bytes) answered.
    EXPECT_TRUE(linkLog[0].contains(QLatin1String("-> 01 03"))) << linkLog[0].toStdString();
    EXPECT_TRUE(linkLog[0].contains(QLatin1String(" 00 02 "))) << linkLog[0].toStdString();
    EXPECT_TRUE(linkLog[1].contains(QLatin1String("<- 01 03 04"))) << linkLog[1].toStdString();
}

TEST_F(MasterOnFake, NewDefinitionReplacesTheOldButSentRequestsKeepTheirs) {
    withDrive();
    open();
    DriveStorage& s = drive.model().storage();
    const int ura = s.addressOf(QStringLiteral("Udc_nom"));
    const int fpwm = s.addressOf(QStringLiteral("Fpwm"));
    // Two writes under one handle, the second defined before the first went out: both land.
    ASSERT_TRUE(master->defineRegisterWrite(3, 1, ura, 50));
    master->setRegisterBuffer(3, 0, 5400);
    ASSERT_TRUE(master->sendOnce(3));
    ASSERT_TRUE(master->defineRegisterWrite(3, 1, fpwm, 50));
    master->setRegisterBuffer(3, 0, 8);
    ASSERT_TRUE(master->sendOnce(3));
    ASSERT_TRUE(recorder->waitFor(2));
    EXPECT_EQ(recorder->results()[0].error, 0);
    EXPECT_EQ(recorder->results()[1].error, 0);
    EXPECT_EQ(s.reg(ura), 5400);
    EXPECT_EQ(s.reg(fpwm), 8);

    // A read redefined before it is sent reads the new block.
    const int status1 = s.addressOf(QStringLiteral("Status1"));
    const int soft = s.addressOf(QStringLiteral("SoftRelease1"));
    ASSERT_TRUE(master->defineRegisterRead(4, 1, status1, 12, 500));
    ASSERT_TRUE(master->defineRegisterRead(4, 1, soft, 7, 500));
    ASSERT_TRUE(master->sendOnce(4));
    ASSERT_EQ(recorder->waitForHandle(4), 0);
    EXPECT_EQ(quint16(master->registerBuffer(4, 0)), s.reg(soft));
    ModbusPdu::Request expected;
    expected.address = quint16(soft);
    expected.count = 7;
    EXPECT_EQ(fake->written().last(), RtuFrame::encode(1, ModbusPdu::encodeRequest(expected)));
}

TEST_F(MasterOnFake, PollingAndSendOnceShareTheLineFairlyOneAtATime) {
    withDrive(2);
    open();
    const int zadanie = drive.addr(QStringLiteral("Zadanie"));
    const int status1 = drive.addr(QStringLiteral("Status1"));
    ASSERT_TRUE(master->defineRegisterRead(1, 1, zadanie, 45, 0));
    ASSERT_TRUE(master->defineRegisterRead(5, 1, status1, 12, 0));
    ASSERT_TRUE(master->defineRegisterRead(4, 1, zadanie, 2, 0));
    // A chain: every result of 5 sends the next 5, and now and then a 4 as well.
    int chain = 0;
    QObject::connect(master, &ModbusMaster::resultOk, master, [&](int h) {
        if (h == 5 && ++chain < 30) {
            master->sendOnce(5);
            if (chain % 5 == 0)
                master->sendOnce(4);
        }
    });
    ASSERT_TRUE(master->startPolling(1));
    ASSERT_TRUE(master->sendOnce(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->countFor(5) >= 30; }, 10000));
    master->stopPolling(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return master->pendingCount() == 0; }, 2000));

    EXPECT_EQ(fake->overlaps(), 0) << "a request went out before the previous was answered";
    EXPECT_EQ(recorder->countFor(4), 5) << "every SendOnce completes";
    for (const ResultRecorder::Result& r : recorder->results())
        EXPECT_EQ(r.error, 0) << r.handle;
    // Neither starves the other: between two results of the chain there is a polled one.
    int lastChain = -1;
    for (int i = 0; i < recorder->count(); ++i) {
        if (recorder->results()[i].handle != 5)
            continue;
        if (lastChain >= 0) {
            bool polled = false;
            for (int k = lastChain + 1; k < i; ++k)
                polled = polled || recorder->results()[k].handle == 1;
            EXPECT_TRUE(polled) << "no polled result between chain results " << lastChain << " and "
                                << i;
        }
        lastChain = i;
    }
}

TEST_F(MasterOnFake, PollingRepeatsAtItsPeriodAndStopsAfterTheCycleOnTheLine) {
    withDrive();
    open();
    ASSERT_TRUE(master->defineRegisterRead(1, 1, drive.addr(QStringLiteral("Zadanie")), 45, 60));
    ASSERT_TRUE(master->startPolling(1));
    EXPECT_TRUE(master->startPolling(1)) << "starting again changes nothing";
    ASSERT_TRUE(recorder->waitFor(3, 3000));
    master->stopPolling(1);
    const int after = recorder->count();
    QTest::qWait(200);
    EXPECT_LE(recorder->count(), after + 1);
    EXPECT_FALSE(master->isPolling(1));
    // Three cycles at 60 ms take at least two periods.
    EXPECT_GE(fake->written().size(), 3);
}

TEST_F(MasterOnFake, NoAnswerIs10AndLateBytesDoNotSpoilTheNextAnswer) {
    open();
    ASSERT_TRUE(master->defineRegisterRead(5, 1, 100, 1, 0));
    ASSERT_TRUE(master->sendOnce(5));
    EXPECT_EQ(recorder->waitForHandle(5, 3000), ModbusMaster::ErrorNoAnswer);
    // The answer comes after the time-out: it belongs to nothing.
    fake->deliver(RtuFrame::encode(1, hex("03020001")));
    fake->setResponder(
        [&](const QByteArray&) { fake->deliverLater(RtuFrame::encode(1, hex("03020002")), 20); });
    ASSERT_TRUE(master->sendOnce(5));
    EXPECT_EQ(recorder->waitForHandle(5, 3000), 0);
    EXPECT_EQ(master->registerBuffer(5, 0), 2);
}

TEST_F(MasterOnFake, BrokenAnswersAre11AndExceptionsTheirCode) {
    open();
    ASSERT_TRUE(master->defineRegisterRead(5, 1, 100, 2, 0));
    QByteArray crc = RtuFrame::encode(1, hex("030400010002"));
    crc[crc.size() - 1] = char(crc.back() ^ 0x40);
    struct Case {
        const char* what;
        QByteArray bytes;
        int expected;
    } const cases[] = {
        {"CRC", crc, ModbusMaster::ErrorCorrupted},
        // Not an answer at all: the master waits on for its own.
        {"another slave", RtuFrame::encode(2, hex("030400010002")), ModbusMaster::ErrorNoAnswer},
        {"another function", RtuFrame::encode(1, hex("010400010002")),
         ModbusMaster::ErrorCorrupted},
        {"wrong length", RtuFrame::encode(1, hex("0302 0001").replace(' ', "")),
         ModbusMaster::ErrorCorrupted},
        {"truncated", RtuFrame::encode(1, hex("030400010002")).left(5),
         ModbusMaster::ErrorCorrupted},
        {"garbage", hex("5aa5ff00137f3c"), ModbusMaster::ErrorCorrupted},
        {"illegal function", RtuFrame::encode(1, hex("8301")), 1},
        {"illegal address", RtuFrame::encode(1, hex("8302")), 2},
        {"parameter unavailable", RtuFrame::encode(1, hex("8310")), 16},
        {"read-only", RtuFrame::encode(1, hex("8311")), 17},
        {"device failure", RtuFrame::encode(1, hex("8304")), 4},
        {"intact after all that", RtuFrame::encode(1, hex("030400010002")), 0},
    };
    for (const Case& c : cases) {
        fake->setResponder([&](const QByteArray&) { fake->deliverLater(c.bytes, 5); });
        ASSERT_TRUE(master->sendOnce(5));
        EXPECT_EQ(recorder->waitForHandle(5, 3000), c.expected) << c.what;
    }
    EXPECT_EQ(master->registerBuffer(5, 1), 2);
}

TEST_F(MasterOnFake, PauseInsideAnRtuFrameOfKnownLengthIsNoEnd) {
    // At 300 baud 3.5 characters last 117 ms: a pause of 150 ms would have voided the frame by
    // the silence rule. A frame whose length the request tells ends by its length instead.
    master->setBaudRate(0);
    master->setTimeout(1000);
    open();
    ASSERT_TRUE(master->defineRegisterRead(5, 1, 100, 2, 0));
    const QByteArray frame = RtuFrame::encode(1, hex("030400010002"));
    fake->setResponder([&](const QByteArray&) {
        fake->deliverLater(frame.left(4), 0);
        fake->deliverLater(frame.mid(4), 150);
    });
    ASSERT_TRUE(master->sendOnce(5));
    EXPECT_EQ(recorder->waitForHandle(5, 3000), 0);
    EXPECT_EQ(master->registerBuffer(5, 1), 2);
}

// An answer handed over the way USB-serial adapters do: in pieces, with pauses far longer than
// the protocol's character silences.
TEST_F(MasterOnFake, BurstyAnswersAreAcceptedAtEveryRateInBothFramings) {
    struct Burst {
        int bytes;
        int gapMs;
    } const bursts[] = {{16, 6}, {16, 20}, {64, 16}, {7, 0}, {7, 13}, {1, 2}, {3, 20}};
    const int bauds[] = {5 /* 9600 */, 7 /* 19200 */, 11 /* 115200 */};
    QVector<quint16> words;
    for (int i = 0; i < 10; ++i)
        words << quint16(0x1111 * (i + 1));
    master->setTimeout(1000);
    QSignalSpy traffic(master, &ModbusMaster::frameTraffic);
    for (int protocol : {0, 1}) {
        master->closePort();
        master->setProtocolMode(protocol);
        for (int baud : bauds) {
            master->closePort();
            master->setBaudRate(baud);
            open();
            ASSERT_TRUE(master->defineRegisterRead(5, 1, 8448, 10, 0));
            const QByteArray pdu = ModbusPdu::encodeReadRegistersAnswer(words);
            const QByteArray frame =
                protocol == 0 ? RtuFrame::encode(1, pdu) : AsciiFrame::encode(1, pdu);
            for (const Burst& b : bursts) {
                fake->setResponder([&](const QByteArray&) {
                    for (int at = 0, k = 0; at < frame.size(); at += b.bytes, ++k)
                        fake->deliverLater(frame.mid(at, b.bytes), k * b.gapMs);
                });
                for (int i = 0; i < 10; ++i)
                    master->setRegisterBuffer(5, i, 0);
                ASSERT_TRUE(master->sendOnce(5));
                const int error = recorder->waitForHandle(5, 5000);
                const std::string what = (protocol ? "ASCII" : "RTU") +
                                         std::string(" baud index ") + std::to_string(baud) +
                                         " pieces of " + std::to_string(b.bytes) + ", " +
                                         std::to_string(b.gapMs) + " ms apart";
                EXPECT_EQ(error, 0) << what;
                EXPECT_EQ(quint16(master->registerBuffer(5, 9)), words[9]) << what;
                // The traffic shows the answer whole, as one frame.
                ASSERT_GE(traffic.count(), 2) << what;
                EXPECT_FALSE(traffic.last().at(0).toBool()) << what;
                EXPECT_EQ(traffic.last().at(1).toByteArray(), frame) << what;
            }
        }
    }
}

TEST_F(MasterOnFake, EveryExceptionAnswerIsAFailureAndLeavesTheBufferAlone) {
    open();
    ASSERT_TRUE(master->defineRegisterRead(5, 1, 100, 1, 0));
    fake->setResponder([&](const QByteArray&) {});
    fake->deliverLater(RtuFrame::encode(1, hex("03020007")), 5);
    ASSERT_TRUE(master->sendOnce(5));
    ASSERT_EQ(recorder->waitForHandle(5), 0);
    // Codes outside the protocol's list, 0 among them, are failures with their own number.
    for (int code : {0, 3, 4, 5, 99, 255}) {
        fake->setResponder([&](const QByteArray&) {
            QByteArray pdu = hex("83");
            pdu.append(char(code));
            fake->deliverLater(RtuFrame::encode(1, pdu), 2);
        });
        ASSERT_TRUE(master->sendOnce(5));
        EXPECT_EQ(recorder->waitForHandle(5), code) << "code " << code;
        EXPECT_FALSE(recorder->results().last().ok) << "code " << code;
        EXPECT_EQ(master->registerBuffer(5, 0), 7) << "code " << code;
    }
}

TEST_F(MasterOnFake, ALineThatNeverStopsTalkingCannotHoldARequest) {
    // A second talker on the pair: bytes every few milliseconds that never make our frame.
    struct Case {
        const char* what;
        QByteArray first; // then a byte at a time
        int expected;
    } const cases[] = {
        {"noise of no known length", hex("55aa"), ModbusMaster::ErrorCorrupted},
        {"a frame start that claims 250 bytes", hex("0103fa"), ModbusMaster::ErrorCorrupted},
    };
    master->setTimeout(200);
    open();
    ASSERT_TRUE(master->defineRegisterRead(5, 1, 100, 1, 0));
    for (const Case& c : cases) {
        QTimer talker;
        int chunks = 0;
        QObject::connect(&talker, &QTimer::timeout, fake,
                         [&] { fake->deliver(chunks++ == 0 ? c.first : hex("55")); });
        talker.start(3);
        ASSERT_TRUE(master->sendOnce(5));
        // Time-out plus the wire time of the longest answer at 19200 baud is about 0.35 s.
        EXPECT_EQ(recorder->waitForHandle(5, 3000), c.expected) << c.what;
        talker.stop();
    }
}

TEST_F(MasterOnFake, RepeatingAFailedRequestSendsItAsItWasSent) {
    open();
    ASSERT_TRUE(master->defineRegisterWrite(3, 1, 9000, 50));
    master->setRegisterBuffer(3, 0, 111);
    ASSERT_TRUE(master->sendOnce(3));
    const quint64 first = master->lastSendId();
    // The caller's next write under the same number, defined before the first was answered.
    ASSERT_TRUE(master->defineRegisterWrite(3, 1, 9001, 50));
    master->setRegisterBuffer(3, 0, 222);
    ASSERT_TRUE(master->sendOnce(3));
    EXPECT_NE(master->lastSendId(), first);

    int answered = 0;
    fake->setResponder([&](const QByteArray& request) {
        // The first attempt of the first write fails; everything else is echoed.
        const QByteArray echo = answered++ == 0 ? RtuFrame::encode(1, hex("8604")) : request;
        fake->deliverLater(echo, 2);
    });
    QVector<quint64> failedIds;
    QObject::connect(master, &ModbusMaster::resultError, master, [&](int, int) {
        failedIds << master->deliveringId();
        EXPECT_TRUE(master->repeatDelivered());
    });
    ASSERT_TRUE(recorder->waitFor(3));
    ASSERT_EQ(failedIds, QVector<quint64>{first});
    ASSERT_EQ(fake->written().size(), 3);
    // The failed write again, ahead of the newer one, not the newer one twice.
    EXPECT_EQ(fake->written()[1], fake->written()[0]);
    EXPECT_NE(fake->written()[2], fake->written()[0]);
    EXPECT_EQ(quint8(fake->written()[2].at(5)), 222);
    EXPECT_FALSE(master->repeatDelivered()) << "only inside a result handler";
}

TEST_F(MasterOnFake, PulledDeviceReportsEveryRequestAndLeavesTheMasterUsable) {
    open();
    ASSERT_TRUE(master->defineRegisterRead(1, 1, 100, 1, 0));
    ASSERT_TRUE(master->defineRegisterRead(5, 1, 100, 1, 0));
    QSignalSpy lost(master, &ModbusMaster::portLost);
    ASSERT_TRUE(master->startPolling(1));
    ASSERT_TRUE(master->sendOnce(5));
    ASSERT_TRUE(master->sendOnce(5));
    QTest::qWait(5);
    fake->pull();
    ASSERT_TRUE(recorder->waitFor(3, 1000));
    for (const ResultRecorder::Result& r : recorder->results())
        EXPECT_EQ(r.error, ModbusMaster::ErrorNoAnswer);
    EXPECT_EQ(recorder->countFor(5), 2);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(master->isPortOpen());
    EXPECT_FALSE(master->isPolling(1));
    EXPECT_FALSE(master->sendOnce(5));
    QTest::qWait(50);
    EXPECT_EQ(recorder->count(), 3) << "nothing more after the loss";
    ASSERT_TRUE(master->openPort());
    fake->deliverLater(RtuFrame::encode(1, hex("03020009")), 5);
    ASSERT_TRUE(master->sendOnce(5));
    EXPECT_EQ(recorder->waitForHandle(5), 0);
}

TEST_F(MasterOnFake, ResultsArriveOneAtATimeEvenWhenAHandlerWaits) {
    withDrive();
    open();
    ASSERT_TRUE(master->defineRegisterRead(1, 1, drive.addr(QStringLiteral("Zadanie")), 10, 0));
    ASSERT_TRUE(master->defineRegisterRead(5, 1, drive.addr(QStringLiteral("Status1")), 12, 0));
    int depth = 0;
    int deepest = 0;
    QObject::connect(master, &ModbusMaster::resultOk, master, [&](int h) {
        ++depth;
        deepest = qMax(deepest, depth);
        if (h == 5) {
            // What a message box does: an event loop of its own while the line goes on.
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        }
        --depth;
    });
    ASSERT_TRUE(master->startPolling(1));
    ASSERT_TRUE(master->sendOnce(5));
    ASSERT_TRUE(recorder->waitFor(6, 3000));
    EXPECT_EQ(deepest, 1);
}

TEST_F(MasterOnFake, ClosingDropsEverythingQueued) {
    open();
    ASSERT_TRUE(master->defineRegisterRead(5, 1, 100, 1, 0));
    ASSERT_TRUE(master->sendOnce(5));
    ASSERT_TRUE(master->sendOnce(5));
    QTest::qWait(5);
    master->closePort();
    EXPECT_EQ(master->pendingCount(), 0);
    QTest::qWait(300);
    EXPECT_EQ(recorder->count(), 0);
}

// A value that falls due before the last one went out replaces it; a stop goes out first.
TEST_F(MasterOnFake, WithdrawnSendsNeverGoOutAndSendFirstJumpsTheQueue) {
    withDrive();
    open();
    DriveStorage& s = drive.model().storage();
    const int fpwm = s.addressOf(QStringLiteral("Fpwm"));
    ASSERT_TRUE(master->defineRegisterRead(4, 1, fpwm, 1, 500));
    ASSERT_TRUE(master->defineRegisterWrite(3, 1, fpwm, 50));
    ASSERT_TRUE(master->sendOnce(4));
    master->setRegisterBuffer(3, 0, 6);
    ASSERT_TRUE(master->sendOnce(3));
    const quint64 stale = master->lastSendId();
    master->setRegisterBuffer(3, 0, 7);
    ASSERT_TRUE(master->sendOnce(3));
    EXPECT_TRUE(master->withdraw(stale));
    EXPECT_FALSE(master->withdraw(stale)) << "only once";
    master->setRegisterBuffer(3, 0, 0);
    ASSERT_TRUE(master->sendFirst(3));
    ASSERT_TRUE(recorder->waitFor(3));
    QTest::qWait(50);
    // The 0 went ahead of the read queued before it; the stale 6 never went out.
    ASSERT_EQ(recorder->count(), 3);
    EXPECT_EQ(recorder->results()[0].handle, 3);
    EXPECT_EQ(recorder->results()[1].handle, 4);
    EXPECT_EQ(recorder->results()[2].handle, 3);
    EXPECT_EQ(s.reg(fpwm), 7);
    QVector<quint16> written;
    for (const QByteArray& frame : fake->written()) {
        if (frame.size() > 1 && frame.at(1) == 0x06)
            written << quint16((quint8(frame.at(4)) << 8) | quint8(frame.at(5)));
    }
    EXPECT_EQ(written, (QVector<quint16>{0, 7}));
    // A send on the line or answered cannot be withdrawn.
    EXPECT_FALSE(master->withdraw(master->lastSendId()));
}
