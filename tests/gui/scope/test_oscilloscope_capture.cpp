// Capture against torvane-drivesim on a pseudo-terminal: the speed the simulated drive ramps
// up reaches the document, the monitor tree and the capture buffer through request 51, which
// yields to a transfer and is retried by the link's error handling; monitoring that Start
// stopped runs again after Stop.
#include "core/number_text.h"
#include "core/schema_document.h"
#include "core/settings_store.h"
#include "gui/scope/osc_knob.h"
#include "gui/scope/oscilloscope_window.h"
#include "link/request_engine.h"
#include "link/request_numbers.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "params/schema_editor.h"
#include "params/tree_columns.h"
#include "support/schema_link.h"

#include "gui/scope/oscilloscope_panel.h"
#include "live/monitoring.h"
#include "live/status_line.h"
#include "params/parameter_row.h"
#include <QComboBox>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr SchemaType VIC = SchemaType::Vic;
constexpr int knobTenSeconds = 12;

class OscilloscopeCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SettingsStore::setFile(dir.filePath(QStringLiteral("settings.ini")));
        QString error;
        ASSERT_TRUE(s.setUp(VIC, 4, &error)) << error.toStdString();
        ASSERT_TRUE(s.connectAndWait()) << "the simulator did not answer";
        OscilloscopeLinks links;
        links.engine = s.link->engine();
        links.map = &s.map;
        links.document = &s.doc;
        links.editor = s.editor;
        form = std::make_unique<OscilloscopeWindow>(nullptr, links);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        auto* box = form->findChild<QComboBox*>(QStringLiteral("cxComboBox1"));
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(box->findText(QStringLiteral("Скорость Nr")));
        form->timeKnob()->setSelectedIndex(knobTenSeconds); // no wrap during the test
    }
    void TearDown() override {
        form.reset();
        s.tearDown();
        SettingsStore::setFile(QString());
    }

    ModbusMaster& master() { return *s.link->master(); }
    RequestEngine& engine() { return *s.link->engine(); }

    // The drive runs towards `speed` rad/s.
    void runDrive(int speed) {
        s.sim->set(QStringLiteral("Step0Nr"), speed);
        s.sim->set(QStringLiteral("BlcOff"), 1);
        s.sim->set(QStringLiteral("Enable"), 1);
    }

    QTemporaryDir dir;
    MessageRecorder recorder;
    SchemaLink s;
    std::unique_ptr<OscilloscopeWindow> form;
};

TEST_F(OscilloscopeCaptureTest, TheRampingSpeedShowsUpInTheBuffer) {
    form->start();
    ASSERT_TRUE(form->isRunning());
    ASSERT_TRUE(master().isPolling(Request::Oscilloscope));
    // Standstill first, then the drive runs up to 50 rad/s at 100 rad/s².
    ASSERT_TRUE(waitUntil([this] { return form->capture().length() >= 3; }, 5000));
    runDrive(50);
    ASSERT_TRUE(waitUntil([this] { return s.doc.number(QStringLiteral("Nr")) == 50.0; }, 10000))
        << "Nr stayed at " << s.doc.number(QStringLiteral("Nr"));
    ParameterRow* row = s.editor->findRow(TreeKind::Monitor, QStringLiteral("Nr"));
    ASSERT_NE(row, nullptr);
    // Samples carry every digit of the display value; the row shows it rounded.
    double shownAtSpeed = 0.0;
    ASSERT_TRUE(s.editor->displayNumber(TreeKind::Monitor, QStringLiteral("Nr"), &shownAtSpeed));
    const double factor = NumberText::toNumber(row->text(clnScale));
    EXPECT_NEAR(shownAtSpeed, 50 * factor, 1e-9 * factor);
    EXPECT_NEAR(NumberText::toNumber(row->text(clnValue)), shownAtSpeed, 0.05)
        << "the row follows the drive";
    // Two more samples at speed.
    const int reached = form->capture().length();
    ASSERT_TRUE(waitUntil([&] { return form->capture().length() >= reached + 2; }, 5000));
    form->stop();

    const std::vector<double>& values = form->capture().values();
    const std::vector<double>& volts = form->capture().data()[0];
    EXPECT_EQ(values.front(), 0.0) << "standstill";
    EXPECT_EQ(values.back(), shownAtSpeed);
    int between = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(volts[i], values[i] / 1000.0) << i;
        if (i > 0) {
            EXPECT_GE(values[i], values[i - 1]) << "the speed only rises, sample " << i;
        }
        between += values[i] > 0 && values[i] < shownAtSpeed;
    }
    EXPECT_GE(between, 1) << "the run-up itself is in the buffer";
    EXPECT_FALSE(master().isPolling(Request::Oscilloscope));
    EXPECT_TRUE(recorder.entries.isEmpty()) << recorder.texts().join('\n').toStdString();
}

TEST_F(OscilloscopeCaptureTest, PollingYieldsToATransferAndIsRetriedAfterAFailure) {
    form->start();
    ASSERT_TRUE(master().isPolling(Request::Oscilloscope));

    // A transfer holds the link: activation stops the polling instead of defining it, and no
    // value arrives to be a sample.
    engine().busy().set(BusyMark::ReadPending);
    form->activateDriveRequestAction->trigger();
    EXPECT_FALSE(master().isPolling(Request::Oscilloscope));
    engine().busy().clear(BusyMark::ReadPending);

    // A failed result below the limit: the error handling activates the request again.
    master().stopPolling(Request::Oscilloscope);
    engine().onResultError(Request::Oscilloscope, 4);
    EXPECT_TRUE(master().isPolling(Request::Oscilloscope));

    // Results restart the polling while the oscilloscope is active, and decode into the
    // document.
    s.doc.setNumber(QStringLiteral("Nr"), -1);
    ASSERT_TRUE(waitUntil([this] { return s.doc.number(QStringLiteral("Nr")) == 0.0; }, 5000));
    EXPECT_TRUE(master().isPolling(Request::Oscilloscope));

    // The result of any other request restarts it as well.
    master().stopPolling(Request::Oscilloscope);
    ASSERT_TRUE(engine().readParameter(QStringLiteral("Step0Nr")));
    ASSERT_TRUE(waitUntil([this] { return !engine().busy().has(BusyMark::ReadPending); }, 5000));
    EXPECT_TRUE(master().isPolling(Request::Oscilloscope));

    form->stop();
    EXPECT_FALSE(master().isPolling(Request::Oscilloscope));
    ASSERT_TRUE(engine().readParameter(QStringLiteral("Step0Nr")));
    ASSERT_TRUE(waitUntil([this] { return !engine().busy().has(BusyMark::ReadPending); }, 5000));
    EXPECT_FALSE(master().isPolling(Request::Oscilloscope)) << "not once stopped";
}

TEST_F(OscilloscopeCaptureTest, ARefusedSampleStopsTheRecordingWithWhatItHas) {
    form->start();
    ASSERT_TRUE(waitUntil([this] { return form->capture().length() >= 2; }, 5000));
    s.sim->ok(
        QStringLiteral("fault exception %1 2").arg(s.map.findRow(QStringLiteral("Nr"))->addr));
    ASSERT_TRUE(waitUntil([this] { return !recorder.entries.isEmpty(); }, 5000));
    EXPECT_EQ(recorder.texts(),
              QStringList{QStringLiteral("Номер ошибки : 2\r\nНеверно задан адрес параметра")});
    EXPECT_FALSE(form->isRunning());
    EXPECT_EQ(form->startStopButton()->text(), QStringLiteral("Старт"));
    EXPECT_FALSE(master().isPolling(Request::Oscilloscope));
    // No stale value is drawn on.
    const int kept = form->capture().length();
    EXPECT_GE(kept, 2);
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(form->capture().length(), kept);
}

// A ramp to 1000 об/мин polled every 100 ms at 1 s a screen, ±1 V and 1000 units a volt: the
// speed it settles at is full scale or a little beyond, which used to be drawn off the screen,
// and every sweep began on an empty one.
TEST_F(OscilloscopeCaptureTest, ARampToFullScaleStaysInSight) {
    constexpr int knobOneSecond = 9;
    constexpr int knobOneVolt = 6;
    form->timeKnob()->setSelectedIndex(knobOneSecond);
    form->scaleKnob()->setSelectedIndex(knobOneVolt);
    form->start();
    runDrive(105); // rad/s: just over 1000 об/мин
    ASSERT_TRUE(waitUntil([this] { return s.doc.number(QStringLiteral("Nr")) == 105.0; }, 10000));
    auto lit = [this] {
        const QImage picture = form->panel()->renderPicture();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                count += qGray(picture.pixel(x, y)) > 200;
        }
        return count;
    };
    // At speed, sample after sample, the trace is on the screen.
    for (int i = 0; i < 15; ++i) {
        const int before = form->capture().values().size() + form->capture().writePosition();
        ASSERT_TRUE(waitUntil(
            [&] {
                return static_cast<int>(form->capture().values().size()) +
                           form->capture().writePosition() !=
                       before;
            },
            5000));
        EXPECT_GT(lit(), form->panel()->width() / 2) << "sample " << i;
    }
}

TEST_F(OscilloscopeCaptureTest, MonitoringStoppedByStartRunsAgainAfterStop) {
    // The link's monitoring, as a window makes it.
    StatusLine statusLine(s.link->engine());
    Monitoring monitoringOfLink(s.link->engine(), s.editor, &statusLine);
    Monitoring* monitoring = &monitoringOfLink;
    QPointer<Monitoring> guard(monitoring);
    OscilloscopeLinks links;
    links.engine = s.link->engine();
    links.map = &s.map;
    links.document = &s.doc;
    links.editor = s.editor;
    links.stopMonitoring = [guard] {
        if (guard && guard->isRunning())
            guard->stop();
    };
    links.startMonitoring = [guard] {
        if (guard && !guard->isRunning())
            guard->start();
    };
    // The fixture's window goes first: the one that leaves hands request 51 back.
    form.reset();
    form = std::make_unique<OscilloscopeWindow>(nullptr, links);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    auto* box = form->findChild<QComboBox*>(QStringLiteral("cxComboBox1"));
    box->setCurrentIndex(box->findText(QStringLiteral("Скорость Nr")));
    form->timeKnob()->setSelectedIndex(knobTenSeconds);

    monitoring->start();
    ASSERT_TRUE(monitoring->isRunning());
    form->start();
    EXPECT_FALSE(monitoring->isRunning());
    EXPECT_TRUE(waitUntil([this] { return form->capture().length() >= 2; }, 5000))
        << "samples while monitoring is stopped";
    form->stop();
    EXPECT_TRUE(monitoring->isRunning());
    EXPECT_TRUE(master().isPolling(Request::Monitoring) ||
                waitUntil([this] { return master().isPolling(Request::Monitoring); }, 2000));

    // Not running before: Stop starts nothing.
    monitoring->stop();
    form->start();
    form->stop();
    EXPECT_FALSE(monitoring->isRunning());
}

} // namespace
