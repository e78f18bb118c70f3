#include "core/process_flags.h"
#include "link/connection_settings.h"
#include "live/monitoring.h"
#include "live/status_line.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "modbus/traffic_log.h"
#include "support/workspace_link.h"

#include <QDomElement>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Every element of the document and its value.
QMap<QString, QString> documentContent(const SchemaDocument& doc) {
    QMap<QString, QString> content;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        content.insert(e.tagName(), doc.value(e.tagName()));
    return content;
}

// Two schema windows on one line: a VIC-32 at address 1 and an SIO at address 7, both drives
// behind one pseudo-terminal, each window with its own master on the shared line.
class SharedLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessFlags::setImmediateWrite(true);
        DriveSimProcess::Config c;
        c.drives = QStringLiteral("1:VIC:4,7:SIO:2");
        sim = std::make_unique<DriveSimProcess>(c);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        sim->usePort(1);
        fresh();
    }
    void TearDown() override {
        for (WorkspaceLink* w : {&vic, &sio}) {
            if (w->link && w->link->isOnline())
                w->link->disconnectDrive();
        }
    }
    // Both windows with new schemas made from their templates, not connected.
    void fresh() {
        QString error;
        ASSERT_TRUE(vic.setUpOnLine(SchemaType::Vic, 4, 1, &error)) << error.toStdString();
        ASSERT_TRUE(sio.setUpOnLine(SchemaType::Sio, 2, 7, &error)) << error.toStdString();
    }
    // Values of the drive that differ from its template and from the other drive's, so that a
    // receive shows where its values came from.
    void markDrive(int slave, const RegisterMap& map, const SchemaDocument& doc) {
        int marked = 0;
        for (const RegisterRow& row : map.rows()) {
            if (marked == 40)
                break;
            if (row.isBit || row.isPairHigh() || row.isSection() || !doc.contains(row.name2) ||
                row.name2.endsWith(QLatin1String("_fr")) ||
                row.name2.startsWith(QLatin1String("SoftRelease")) ||
                row.name2.startsWith(QLatin1String("Status")))
                continue;
            sim->ok(slave, QStringLiteral("set %1 %2").arg(row.addr).arg(slave * 100 + marked));
            ++marked;
        }
    }
    // Both windows connected, refreshing every 100 ms with that time-out, their monitoring's
    // decoded cycles counted into decodes (VIC first) while scope lives.
    void connectBothCounting(int (&decodes)[2], const QObject& scope, int timeoutMs) {
        int i = 0;
        for (WorkspaceLink* w : {&vic, &sio}) {
            w->changeSettings([timeoutMs](ConnectionSettings& s) {
                s.refreshPeriod = 100;
                s.timeout = timeoutMs;
            });
            w->live->setPages([] { return true; }, [] { return false; });
            QObject::connect(w->live->monitoring(), &Monitoring::decoded, &scope,
                             [&decodes, i] { ++decodes[i]; });
            ASSERT_TRUE(w->connectAndWait()) << messages.texts().join(" | ").toStdString();
            ++i;
        }
    }

    MessageRecorder messages;
    std::unique_ptr<DriveSimProcess> sim;
    WorkspaceLink vic;
    WorkspaceLink sio;
};

} // namespace

TEST_F(SharedLineTest, ReceiveAllInBothWindowsAtOnceGivesWhatEachGetsAlone) {
    markDrive(1, vic.map, vic.doc);
    markDrive(7, sio.map, sio.doc);
    const QMap<QString, QString> templates[] = {documentContent(vic.doc), documentContent(sio.doc)};
    QMap<QString, QString> alone[2];
    int i = 0;
    for (WorkspaceLink* w : {&vic, &sio}) {
        ASSERT_TRUE(w->connectAndWait()) << messages.texts().join(" | ").toStdString();
        ASSERT_TRUE(w->runTransfer([&] { w->transfer->receiveAll(false); }));
        alone[i] = documentContent(w->doc);
        EXPECT_NE(alone[i], templates[i]) << "nothing was received";
        w->link->disconnectDrive();
        ++i;
    }

    fresh();
    ASSERT_TRUE(vic.connectAndWait());
    ASSERT_TRUE(sio.connectAndWait());
    QSignalSpy vicDone(vic.transfer, &SectionTransfer::finished);
    QSignalSpy sioDone(sio.transfer, &SectionTransfer::finished);
    vic.transfer->receiveAll(false);
    sio.transfer->receiveAll(false);
    EXPECT_TRUE(vic.transfer->isRunning() && sio.transfer->isRunning());
    ASSERT_TRUE(waitUntil([&] { return vicDone.count() > 0 && sioDone.count() > 0; }, 120000));
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(documentContent(vic.doc), alone[0]);
    EXPECT_EQ(documentContent(sio.doc), alone[1]);
    EXPECT_TRUE(vic.link->isOnline());
    EXPECT_TRUE(sio.link->isOnline());
}

TEST_F(SharedLineTest, MonitoringBothDrivesAtOnceAndEachTrafficLogShowsItsOwnFrames) {
    int decodes[2] = {0, 0};
    const QObject scope; // the counting ends with the test's body
    ASSERT_NO_FATAL_FAILURE(connectBothCounting(decodes, scope, 1000));
    sim->ok(1, QStringLiteral("hold Udc 1234"));
    sim->ok(7, QStringLiteral("hold Udc 4321"));
    vic.live->monitoring()->start();
    sio.live->monitoring()->start();
    ASSERT_TRUE(waitUntil([&] { return decodes[0] >= 5 && decodes[1] >= 5; }, 10000));
    EXPECT_EQ(vic.doc.number(QStringLiteral("Udc")), 123.4);
    EXPECT_EQ(sio.doc.number(QStringLiteral("Udc")), 432.1);
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();

    // Each window's log holds its own transactions: requests to its drive, answers from it.
    int i = 0;
    for (WorkspaceLink* w : {&vic, &sio}) {
        const int slave = i++ == 0 ? 1 : 7;
        const QVector<TrafficEntry> entries = w->link->traffic()->entries();
        ASSERT_GT(entries.size(), 10);
        for (const TrafficEntry& e : entries)
            EXPECT_EQ(quint8(e.frame.at(0)), slave) << e.frame.toHex().toStdString();
    }

    // One window disconnects; the other goes on over the line it leaves open.
    vic.link->disconnectDrive();
    EXPECT_TRUE(sio.link->master()->isPortOpen());
    const int before = decodes[1];
    EXPECT_TRUE(waitUntil([&] { return decodes[1] >= before + 3; }, 5000));
    EXPECT_TRUE(sio.link->isOnline());
}

TEST_F(SharedLineTest, ASilentDriveDropsOnlyItsOwnWindow) {
    int decodes[2] = {0, 0};
    const QObject scope; // the counting ends with the test's body
    ASSERT_NO_FATAL_FAILURE(connectBothCounting(decodes, scope, 300));
    vic.live->monitoring()->start();
    sio.live->monitoring()->start();
    ASSERT_TRUE(waitUntil([&] { return decodes[0] >= 2 && decodes[1] >= 2; }, 10000));

    // The message names the silent drive: both windows' schemas share the line.
    sio.doc.setValue(QStringLiteral("Name"), QStringLiteral("Насос.xml"));
    vic.doc.setValue(QStringLiteral("Name"), QStringLiteral("Вентилятор.xml"));
    sim->ok(7, QStringLiteral("fault silent"));
    const QString before = sim->ok(1, QStringLiteral("stats"));
    ASSERT_TRUE(waitUntil([&] { return sio.link->stateText() == "OFFLINE"; }, 30000));
    // One message; its words depend on what was on the line when the drive fell silent: a
    // monitoring cycle or the status line's read.
    const QStringList noAnswer{"Не удалось установить связь с устройством!",
                               "Связь с устройством отсутствует (таймаут)!\rСхема "
                               "\"Насос.xml\", адрес ПЧ: 7."};
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(" | ").toStdString();
    EXPECT_TRUE(noAnswer.contains(messages.texts().constFirst()))
        << messages.texts().constFirst().toStdString();
    EXPECT_FALSE(sio.link->master()->isPortOpen());
    // The other drive was served all along, and still is.
    EXPECT_NE(sim->ok(1, QStringLiteral("stats")), before);
    EXPECT_TRUE(vic.link->isOnline());
    EXPECT_TRUE(vic.link->master()->isPortOpen());
    const int vicBefore = decodes[0];
    EXPECT_TRUE(waitUntil([&] { return decodes[0] >= vicBefore + 3; }, 5000));
    EXPECT_EQ(messages.texts().size(), 1);
}

TEST_F(SharedLineTest, AWindowAskingTheLineForOtherSettingsIsToldAndChangesNothing) {
    ASSERT_TRUE(vic.connectAndWait());
    sio.changeSettings([](ConnectionSettings& s) {
        s.baudIndex = 5; // 9600
        s.parity = 2;
    });
    EXPECT_FALSE(sio.connectAndWait());
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Порт %1 уже используется другим окном с другими "
                                         "настройками (19200, 8N1, RTU).")
                              .arg(sim->portPath())});
    EXPECT_EQ(sio.link->stateText(), "OFFLINE");
    EXPECT_TRUE(sio.commands->enabled().connect);
    // The first window's line is as it was and still carries its requests.
    EXPECT_TRUE(vic.link->isOnline());
    QSignalSpy decoded(vic.live->statusLine(), &StatusLine::lookChanged);
    vic.live->statusLine()->read();
    EXPECT_TRUE(decoded.wait(5000));
}
