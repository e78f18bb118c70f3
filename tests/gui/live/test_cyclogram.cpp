#include "live/cyclogram.h"

#include "core/number_text.h"
#include "core/process_flags.h"
#include "gui/live/control_panel.h"
#include "gui/live/reference_track_bar.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "support/live_link.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class CyclogramTest : public ::testing::Test {
protected:
    void SetUp() override { startWith({}); }
    void startWith(const QStringList& simExtra) {
        QString error;
        ASSERT_TRUE(live.start(&error, SchemaType::Vic, 4, simExtra)) << error.toStdString();
        cyclogram = live.link.cyclogram;
        // What a play pauses and resumes: the single-parameter monitor, switched on here with
        // a period, and the background status line.
        monitor = live.link.live->parameterMonitor();
        monitor->setPeriod(ParameterMonitor::Period::OneSecond);
        monitor->enableAction()->setChecked(true);
        ASSERT_TRUE(monitor->timerRunning());
        step0 = live.address(QStringLiteral("Step0Nr"));
        ASSERT_GE(step0, 0);
    }

    // The single-parameter monitor stands aside while a profile plays.
    bool monitorPaused() const { return !monitor->timerRunning(); }
    // Monitoring is back as the user left it: the monitor and the background status reading.
    bool monitoringBack() const {
        return monitor->timerRunning() && live.link.live->statusLine()->backgroundOn();
    }
    // Both off, so that monitoringBack() tells that the play gave them back.
    void monitoringAway() {
        monitor->stop();
        live.link.live->statusLine()->setBackground(false);
        ASSERT_FALSE(monitoringBack());
    }

    QString writeProfile(const QString& name, const QByteArray& text) {
        QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    QVector<WriteLog::Write> referenceWrites() const { return live.log->registerWritesAt(step0); }
    double sent(const WriteLog::Write& w) const {
        return live.decodePair(QStringLiteral("Step0Nr"), w.words);
    }

    LiveLink live;
    MessageRecorder recorder;
    QTemporaryDir dir;
    Cyclogram* cyclogram = nullptr;
    ParameterMonitor* monitor = nullptr;
    int step0 = -1;
};

TEST_F(CyclogramTest, TwoRowProfileSendsItsSpeedThenStopsWithZero) {
    cyclogram->setFilePath(writeProfile(QStringLiteral("two.cgm"), "1 100 2000 2\n2 0 0 0\n"));
    ControlPanel panel(live.engine(), live.link.editor, cyclogram);
    panel.setOnline(true);
    // "DIRECT" reverses the panel's reference, not the profile's.
    live.engine()->driveState().setDirect(true);
    const int before = referenceWrites().size();
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    QTest::mouseClick(panel.cyclogramButton(), Qt::LeftButton);
    EXPECT_TRUE(cyclogram->isRunning());
    EXPECT_EQ(panel.cyclogramButton()->text(), QStringLiteral("Стоп"));
    EXPECT_TRUE(monitorPaused());

    ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() >= before + 2; }, 8000));
    const QVector<WriteLog::Write> writes = referenceWrites().mid(before);
    ASSERT_EQ(writes.size(), 2);
    // 100 об/мин is 10.47 rad/s, whatever "DIRECT" or the reference factor say.
    EXPECT_NEAR(sent(writes[0]), 10.472, 0.001);
    EXPECT_NEAR(sent(writes[1]), 0.0, 1e-9);
    // The first row after the start delay, the stop when the row's own 2 s have passed (not
    // the 100 ms of the start, not at once). Steps are due at fixed times from the start, so a
    // late first write on a busy machine does not move the stop.
    EXPECT_GE(writes[0].ms - started, Cyclogram::FirstStepDelayMs - 5);
    EXPECT_GE(writes[1].ms - started, Cyclogram::FirstStepDelayMs + 2000 - 5);
    EXPECT_LT(writes[1].ms - started, Cyclogram::FirstStepDelayMs + 4000);
    EXPECT_FALSE(cyclogram->isRunning());
    EXPECT_EQ(cyclogram->currentStep(), 0);
    EXPECT_EQ(panel.cyclogramButton()->text(), QStringLiteral("Старт"));
    EXPECT_TRUE(monitoringBack());
    ASSERT_TRUE(live.settle());
    EXPECT_FALSE(live.engine()->busy().has(BusyMark::CyclogramStep));
    EXPECT_NEAR(live.simPair(QStringLiteral("Step0Nr")), 0.0, 1e-9);
    EXPECT_TRUE(recorder.entries.isEmpty());
}

// While a profile plays the reference edit and bar show the playing row's speed, with the row
// and the time it has left beside them; they only show it: nothing the user does there, and
// nothing they show, is sent.
TEST_F(CyclogramTest, PanelFollowsThePlayingRowAndSendsNothingOfItsOwn) {
    cyclogram->setFilePath(
        writeProfile(QStringLiteral("three.cgm"), "1 300 600 2\n2 -750 600 3\n3 450 600 0\n"));
    ControlPanel panel(live.engine(), live.link.editor, cyclogram);
    panel.setOnline(true);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_NEAR(live.link.editor->referenceState().factor, Cyclogram::RpmPerRadS, 1e-9);
    const int framesBefore = live.log->writes.size();
    const int before = referenceWrites().size();
    QTest::mouseClick(panel.cyclogramButton(), Qt::LeftButton);
    ASSERT_TRUE(cyclogram->isRunning());

    const double rpm[] = {300, -750};
    for (int row = 1; row <= 2; ++row) {
        ASSERT_TRUE(waitUntil([&] { return cyclogram->playingRow() == row; }, 5000)) << row;
        const double speed = rpm[row - 1];
        EXPECT_DOUBLE_EQ(NumberText::toNumber(panel.referenceEdit()->text()), speed) << row;
        EXPECT_EQ(panel.trackBar()->value(), int(speed)) << row;
        EXPECT_TRUE(panel.cyclogramProgress()->text().startsWith(
            QStringLiteral("Шаг %1 из 3, осталось ").arg(row)))
            << panel.cyclogramProgress()->text().toStdString();
        EXPECT_GT(cyclogram->rowTimeLeftMs(), 0);
        EXPECT_LE(cyclogram->rowTimeLeftMs(), 600);
        // The user's hands on the edit and the bar change nothing while the profile plays.
        panel.referenceEdit()->setFocus();
        QTest::keyClicks(panel.referenceEdit(), QStringLiteral("99"));
        QTest::keyClick(panel.referenceEdit(), Qt::Key_Return);
        const QPointF at = panel.trackBar()->rect().center();
        QWheelEvent wheel(at, panel.trackBar()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel.trackBar(), &wheel);
        EXPECT_DOUBLE_EQ(NumberText::toNumber(panel.referenceEdit()->text()), speed) << row;
        EXPECT_EQ(panel.trackBar()->value(), int(speed)) << row;
    }
    ASSERT_TRUE(waitUntil([&] { return !cyclogram->isRunning(); }, 5000));
    ASSERT_TRUE(live.settle());
    EXPECT_TRUE(panel.cyclogramProgress()->text().isEmpty());
    EXPECT_EQ(panel.referenceEdit()->text(), QStringLiteral("0"));
    EXPECT_FALSE(panel.referenceEdit()->isReadOnly());
    EXPECT_TRUE(panel.trackBar()->isEnabled());
    // The two rows that were sent and the 0 of the end: no other write at all.
    const QVector<WriteLog::Write> writes = referenceWrites().mid(before);
    ASSERT_EQ(writes.size(), 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(sent(writes[i]) * Cyclogram::RpmPerRadS, rpm[i], 0.01) << i;
    EXPECT_NEAR(sent(writes[2]), 0.0, 1e-9);
    EXPECT_EQ(live.log->writes.size() - framesBefore, 3);
}

TEST_F(CyclogramTest, RowsFollowTheirNextStepNumbers) {
    // 1 -> 3 -> 2 -> end: row 2's speed is the last one sent, row 4 is never played.
    cyclogram->setFilePath(writeProfile(QStringLiteral("jump.cgm"),
                                        "1 300 20 3\n2 -600 20 4\n3 150 20 2\n4 900 0 0\n"));
    const int before = referenceWrites().size();
    ASSERT_TRUE(cyclogram->start());
    ASSERT_TRUE(waitUntil([&] { return !cyclogram->isRunning(); }, 5000));
    ASSERT_TRUE(live.settle());
    const QVector<WriteLog::Write> writes = referenceWrites().mid(before);
    ASSERT_EQ(writes.size(), 4);
    const double rpm[] = {300, 150, -600, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(sent(writes[i]) * Cyclogram::RpmPerRadS, rpm[i], 0.01) << i;
}

TEST_F(CyclogramTest, AStepTheLinkWillNotSendLeavesNoBusyMark) {
    cyclogram->setFilePath(writeProfile(QStringLiteral("steps.cgm"), "1 500 50 2\n2 0 50 1\n"));
    live.link.link->disconnectDrive();
    ASSERT_TRUE(cyclogram->start());
    ASSERT_TRUE(waitUntil([&] { return cyclogram->currentStep() == 2; }, 3000));
    // The oscilloscope and the single-parameter monitor would wait for its answer forever.
    EXPECT_FALSE(live.engine()->busy().has(BusyMark::CyclogramStep));
    cyclogram->stop();
}

// A running profile ends with reference 0 whenever something else takes the link.
TEST_F(CyclogramTest, StopsAtBulkTransferAndDisconnect) {
    cyclogram->setFilePath(writeProfile(QStringLiteral("long.cgm"), "1 500 60000 1\n"));
    struct Case {
        const char* what;
        std::function<void()> act;
        bool zeroOnLine;
    } cases[] = {
        {"receive", [this] { live.link.transfer->receiveAll(ProcessFlags::compatibility()); },
         true},
        {"disconnect", [this] { live.link.link->disconnectDrive(); }, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(live.link.link->isOnline()) << c.what;
        const int before = referenceWrites().size();
        ASSERT_TRUE(cyclogram->start());
        ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() > before; }, 5000));
        ASSERT_TRUE(monitorPaused()) << c.what;
        c.act();
        EXPECT_FALSE(cyclogram->isRunning()) << c.what;
        // Handed back also at Disconnect: the stop follows the live views' own stop there.
        EXPECT_TRUE(monitoringBack()) << c.what;
        EXPECT_FALSE(live.engine()->busy().has(BusyMark::CyclogramStep)) << c.what;
        EXPECT_EQ(live.link.doc.number(QStringLiteral("Step0Nr")), 0.0) << c.what;
        if (c.zeroOnLine) {
            ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() > before + 1; }, 5000))
                << c.what;
            EXPECT_NEAR(sent(referenceWrites().at(before + 1)), 0.0, 1e-9) << c.what;
            // And the drive has it: it does not run on at the profile's speed.
            EXPECT_TRUE(
                waitUntil([&] { return live.simPair(QStringLiteral("Step0Nr")) == 0.0; }, 5000))
                << c.what;
        }
        if (live.link.transfer->isRunning()) {
            ASSERT_TRUE(waitUntil([&] { return !live.link.transfer->isRunning(); }, 60000));
        }
        ASSERT_TRUE(live.settle(10000));
    }
}

// Users' files: a clear message naming the file and line, the drive's reference back to 0,
// monitoring back on, and nothing played.
TEST_F(CyclogramTest, BadFilesDoNotPlayAndStopTheDrive) {
    struct Case {
        const char* name;
        const char* text; // nullptr: no such file
        const char* mustContain;
    } cases[] = {
        {"missing.cgm", nullptr, "missing.cgm"},
        {"short.cgm", "1 100 2000 2\n2 0 0\n", "строка 2"},
        {"word.cgm", "1 100 2000 2\n2 x 0 0\n", "\"x\""},
        {"past.cgm", "1 100 2000 5\n2 0 0 0\n", "строка 1"},
    };
    for (const Case& c : cases) {
        const QString path = c.text ? writeProfile(QString::fromLatin1(c.name), c.text)
                                    : dir.filePath(QString::fromLatin1(c.name));
        cyclogram->setFilePath(path);
        recorder.clear();
        // The drive was running from the panel's reference.
        live.link.doc.setNumber(QStringLiteral("Step0Nr"), 50.0);
        ASSERT_TRUE(live.engine()->writeParameter(QStringLiteral("Step0Nr")));
        ASSERT_TRUE(live.settle());
        ASSERT_NEAR(live.simPair(QStringLiteral("Step0Nr")), 50.0, 0.001);
        monitoringAway();

        EXPECT_FALSE(cyclogram->start()) << c.name;
        EXPECT_FALSE(cyclogram->isRunning()) << c.name;
        ASSERT_EQ(recorder.entries.size(), 1) << c.name;
        EXPECT_EQ(recorder.entries[0].kind, MessageSink::Kind::Error);
        EXPECT_TRUE(recorder.entries[0].text.contains(path)) << c.name;
        EXPECT_TRUE(recorder.entries[0].text.contains(QString::fromUtf8(c.mustContain)))
            << recorder.entries[0].text.toStdString();
        EXPECT_TRUE(monitoringBack()) << c.name;
        ASSERT_TRUE(live.settle());
        EXPECT_NEAR(live.simPair(QStringLiteral("Step0Nr")), 0.0, 1e-9) << c.name;
    }
}

// A profile faster than the line: a drive at 19200 baud that answers no sooner than the
// wire allows, steps every 5 ms. At most one reference waits for the line; a stop puts the 0
// on the wire ahead of whatever waits, and no step of the profile follows it.
class CyclogramOnASlowLine : public CyclogramTest {
protected:
    void SetUp() override { startWith({QStringLiteral("--emulate-baud")}); }

    // Plays the profile for a while, watching how many requests wait for the line.
    int playAndWatchTheQueue(int ms) {
        int most = 0;
        QElapsedTimer clock;
        clock.start();
        waitUntil(
            [&] {
                most = std::max(most, live.link.link->master()->pendingCount());
                return clock.elapsed() >= ms;
            },
            ms + 1000);
        return most;
    }
};

TEST_F(CyclogramOnASlowLine, StepsReplaceEachOtherAndStopSendsZeroFirst) {
    cyclogram->setFilePath(writeProfile(QStringLiteral("fast.cgm"), "1 100 5 2\n2 200 5 1\n"));
    struct Case {
        const char* what;
        std::function<void()> stop;
    } cases[] = {
        {"Стоп", [this] { cyclogram->stop(); }},
        {"disconnect", [this] { live.link.link->disconnectDrive(); }},
    };
    for (const Case& c : cases) {
        if (!live.link.link->isOnline()) {
            ASSERT_TRUE(live.link.connectAndWait(10000));
        }
        ASSERT_TRUE(cyclogram->start()) << c.what;
        // A write on the line, the next step waiting, its read-back: never a backlog.
        EXPECT_LE(playAndWatchTheQueue(1500), 3) << c.what;
        ASSERT_TRUE(cyclogram->isRunning());
        const int before = referenceWrites().size();
        c.stop();
        EXPECT_FALSE(cyclogram->isRunning()) << c.what;
        ASSERT_TRUE(waitUntil([&] { return live.simPair(QStringLiteral("Step0Nr")) == 0.0; }, 5000))
            << c.what << ": the drive runs on at " << live.simPair(QStringLiteral("Step0Nr"));
        // A step already on the line was logged before the stop; one still waiting is
        // withdrawn: the next reference on the wire is the 0, and nothing follows it.
        waitUntil([&] { return live.engine()->busy().isEmpty(); }, 3000);
        const QVector<WriteLog::Write> after = referenceWrites().mid(before);
        ASSERT_EQ(after.size(), 1) << c.what;
        EXPECT_NEAR(sent(after.first()), 0.0, 1e-9) << c.what;
    }
}

} // namespace
