// The lambdas here record into locals of the test while it waits on them; clazy cannot tell
// that the wait ends inside the test.
// clazy:excludeall=lambda-in-connect

#include "core/schema_document.h"
#include "gui/live/live_monitors.h"
#include "gui/live/status_panel.h"
#include "gui/live/trip_banner.h"
#include "gui/params/param_tree.h"
#include "link/connection_settings.h"
#include "link/request_engine.h"
#include "link/request_numbers.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "params/cell_text.h"
#include "params/display_units.h"
#include "params/tree_columns.h"
#include "support/workspace_link.h"

#include "params/parameter_row.h"
#include "params/parameter_tree_model.h"
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr SchemaType SIO = SchemaType::Sio;
constexpr SchemaType VIC = SchemaType::Vic;
constexpr SchemaType VSC = SchemaType::Vsc;
enum Page { Modes, Params };

// A schema window's link to torvane-drivesim on a pseudo-terminal, with the workspace's live
// views and a status panel; the shown page is a plain variable.
class MonitoringTest : public ::testing::Test {
protected:
    void start(SchemaType type, int size, bool ascii = false) {
        QString error;
        const QStringList extra =
            ascii ? QStringList{QStringLiteral("--mode"), QStringLiteral("ascii")} : QStringList{};
        ASSERT_TRUE(link.setUp(type, size, &error, QString(), 0, extra)) << error.toStdString();
        link.changeSettings([ascii](ConnectionSettings& s) {
            s.protocolMode = ascii ? 1 : 0;
            s.refreshPeriod = 100;
        });
        live = link.live;
        live->setPages([this] { return page == Modes; }, [this] { return page == Params; });
        QObject::connect(live->statusLine(), &StatusLine::lookChanged, &panel, [this] {
            panel.showLook(live->statusLine()->look(), live->statusLine()->isCurrent());
        });
        QObject::connect(live->monitoring(), &Monitoring::decoded, live->monitoring(),
                         [this] { ++decodes; });
        ASSERT_TRUE(link.connectAndWait());
    }
    // Ends this window's link and simulator, so that another can start.
    void stop() {
        live = nullptr;
        link.tearDown();
    }
    void TearDown() override {
        if (link.link)
            link.link->disconnectDrive();
    }

    bool waitDecodes(int more, int timeoutMs = 5000) {
        const int target = decodes + more;
        return waitUntil([&] { return decodes >= target; }, timeoutMs);
    }
    // Reads the status line and waits for its decode.
    bool readStatus() {
        QSignalSpy decoded(live->statusLine(), &StatusLine::lookChanged);
        live->statusLine()->read();
        return waitUntil([&] { return decoded.count() > 0; }, 5000);
    }
    void holdStatus(const char* digits) {
        // "000000 000 000": every position held at its digit.
        int p = 1;
        for (const char* c = digits; *c; ++c, ++p) {
            if (*c == ' ')
                continue;
            link.sim->ok(QStringLiteral("status %1 %2").arg(p).arg(QLatin1Char(*c)));
        }
    }
    QString monitorCell(const char* name) {
        ParameterRow* row = link.editor->findRow(TreeKind::Monitor, QLatin1String(name));
        return row ? row->text(clnValue) : QStringLiteral("<no row>");
    }
    ModbusMaster* master() { return link.link->master(); }

    WorkspaceLink link;
    LiveMonitors* live = nullptr;
    StatusPanel panel;
    int page = Modes;
    int decodes = 0;
};

TEST_F(MonitoringTest, FramingDecidesTheBlock) {
    for (const bool ascii : {false, true}) {
        SCOPED_TRACE(ascii ? "ascii" : "rtu");
        stop();
        start(VIC, 4, ascii);
        // A clock far from a minute's end, so the date read stays that day's.
        link.sim->ok(QStringLiteral("clock 2030-01-01 10:10:10"));
        live->monitoring()->start();
        EXPECT_TRUE(live->monitoring()->isRunning());
        ASSERT_TRUE(waitDecodes(2));
        EXPECT_EQ(live->monitoring()->blockCount(), ascii ? 26 : 45);
        // The clock is read only in the longer block.
        EXPECT_EQ(link.doc.value(QStringLiteral("CurrentDate")).isEmpty(), ascii);
    }
}

// Every trip the drive can report, through the status line into the panel and the trip strip
// as the schema window wires them: a row the strip names has its lamp on, and the strip names
// the row's text as the panel shows it.
TEST_F(MonitoringTest, EachTripLightsTheLampOfTheRowTheStripNames) {
    start(VIC, 4);
    TripBanner banner;
    QObject::connect(live->statusLine(), &StatusLine::lookChanged, &banner, [&] {
        banner.showTrips(live->statusLine()->look().trips, live->statusLine()->isCurrent());
    });
    for (int code = 1; code <= 20; ++code) {
        if (link.sim->command(QStringLiteral("trip %1").arg(code)).last().startsWith("error"))
            continue; // no trip of that code
        SCOPED_TRACE(code);
        ASSERT_TRUE(readStatus());
        ASSERT_FALSE(banner.isHidden());
        int named = 0;
        for (int row = 0; row < 6; ++row) {
            const QString label = live->statusLine()->look().rows[std::size_t(row)].label;
            if (!banner.text().contains(label + QStringLiteral(": ") + panel.text(row)))
                continue;
            ++named;
            EXPECT_TRUE(panel.lampName(row).endsWith(QLatin1String("On")))
                << label.toStdString() << " " << panel.lampName(row).toStdString();
        }
        EXPECT_EQ(named, 1) << banner.text().toStdString();
        link.sim->ok(QStringLiteral("reset"));
        ASSERT_TRUE(readStatus());
        EXPECT_TRUE(banner.isHidden());
        for (int row = 0; row < 6; ++row)
            EXPECT_TRUE(panel.lampName(row).endsWith(QLatin1String("Off"))) << row;
    }
}

TEST_F(MonitoringTest, StatusPanelFollowsTheSimulator) {
    start(VIC, 4);
    holdStatus("000000 100 000");
    ASSERT_TRUE(readStatus());
    EXPECT_EQ(panel.lampName(6), QStringLiteral("GreenOn"));
    EXPECT_EQ(panel.lampName(6, true), QStringLiteral("GreenOff"));
    EXPECT_EQ(link.doc.value(QStringLiteral("StatusString")), QStringLiteral("000000 100 000"));
    EXPECT_TRUE(link.link->engine()->driveState().driveUnblocked());
    EXPECT_FALSE(link.link->engine()->driveState().referenceEnabled());

    // With the drive unblocked, a parameter that may only change while blocked is not sent.
    const RegisterRow* locked = nullptr;
    for (const RegisterRow& row : link.map.rows()) {
        if (!row.isBit && row.writableOnlyBlocked() && link.doc.contains(row.name2)) {
            locked = &row;
            break;
        }
    }
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(link.link->engine()->writeParameter(locked->name2));
    EXPECT_EQ(link.link->engine()->lastRefusal(), RequestEngine::Refusal::Locked);

    holdStatus("001000 300 000");
    ASSERT_TRUE(readStatus());
    EXPECT_EQ(panel.lampName(2), QStringLiteral("RedOn"));
    EXPECT_EQ(panel.lampName(6, true), QStringLiteral("GreenOn"));
    EXPECT_TRUE(link.link->engine()->driveState().referenceEnabled());

    // Value 4 at position 3 is no trip.
    holdStatus("004000 000 000");
    ASSERT_TRUE(readStatus());
    EXPECT_EQ(panel.text(2), QStringLiteral("[Не активен]"));
    EXPECT_EQ(panel.lampName(2), QStringLiteral("RedOff"));
    EXPECT_FALSE(link.link->engine()->driveState().driveUnblocked());

    // Released, the positions follow the drive again: not tripped means ready (position 9).
    link.sim->ok(QStringLiteral("release all"));
    EXPECT_TRUE(waitUntil(
        [&] {
            return readStatus() &&
                   link.doc.value(QStringLiteral("StatusString")).mid(8, 1) == QStringLiteral("1");
        },
        3000));
}

// The drive's clock as it counts, hour 23 included; a clock that makes no date leaves the last
// date on screen, grey as a value no longer refreshed, until one that does comes again.
TEST_F(MonitoringTest, ClockShowsAsTheDriveCountsAndNoDateIsShownAsPast) {
    start(VIC, 4);
    const ParameterTreeModel* rows = link.editor->rows(TreeKind::Monitor);
    const auto dateGrey = [&] {
        const QModelIndex cell =
            rows->indexOf(rows->findRow(QStringLiteral("CurrentDate")), clnValue);
        return cell.data(ParameterTreeModel::StaleRole).toBool();
    };
    link.sim->ok(QStringLiteral("clock 2031-03-07 23:20:30"));
    live->monitoring()->start();
    ASSERT_TRUE(waitDecodes(2));
    const QString shown = link.doc.value(QStringLiteral("CurrentDate"));
    // The clock runs on meanwhile: some second after 23:20:30, still hour 23.
    bool matches = false;
    for (int s = 0; s < 30 && !matches; ++s)
        matches = shown == CellText::dateText(QDate(2031, 3, 7)) + QLatin1Char(' ') +
                               CellText::timeText(QTime(23, 20, 30).addSecs(s));
    EXPECT_TRUE(matches) << shown.toStdString();
    EXPECT_FALSE(dateGrey());

    link.sim->ok(QStringLiteral("hold Hour 24"));
    ASSERT_TRUE(waitDecodes(1));
    link.doc.setValue(QStringLiteral("CurrentDate"), QStringLiteral("kept"));
    ASSERT_TRUE(waitDecodes(2));
    EXPECT_EQ(link.doc.value(QStringLiteral("CurrentDate")), QStringLiteral("kept"));
    EXPECT_TRUE(dateGrey());
    EXPECT_FALSE(rows->isLive(QStringLiteral("CurrentDate")));
    EXPECT_TRUE(rows->isLive(QStringLiteral("Udc"))) << "the other values stay live";

    link.sim->ok(QStringLiteral("release Hour"));
    ASSERT_TRUE(waitDecodes(2));
    EXPECT_FALSE(dateGrey());
    EXPECT_NE(link.doc.value(QStringLiteral("CurrentDate")), QStringLiteral("kept"));
}

TEST_F(MonitoringTest, PollsOnItsPageAndRefreshesOnlyThere) {
    start(VIC, 4);
    // Started on another page: nothing is defined or polled.
    page = Params;
    live->monitoring()->start();
    EXPECT_TRUE(live->monitoring()->isRunning());
    EXPECT_FALSE(master()->isDefined(Request::Monitoring));
    EXPECT_FALSE(waitDecodes(1, 600));

    page = Modes;
    live->pageChanged();
    link.sim->ok(QStringLiteral("hold Udc 1234"));
    ASSERT_TRUE(waitDecodes(2));
    EXPECT_EQ(link.doc.number(QStringLiteral("Udc")), 123.4);
    EXPECT_EQ(monitorCell("Udc"), QStringLiteral("123.4"));

    // Another page: polling goes on and the document follows, the tree on screen does not.
    page = Params;
    live->pageChanged();
    link.sim->ok(QStringLiteral("hold Udc 4321"));
    ASSERT_TRUE(waitDecodes(3));
    EXPECT_EQ(link.doc.number(QStringLiteral("Udc")), 432.1);
    EXPECT_EQ(monitorCell("Udc"), QStringLiteral("123.4"));

    page = Modes;
    live->pageChanged();
    ASSERT_TRUE(waitDecodes(1));
    EXPECT_EQ(monitorCell("Udc"), QStringLiteral("432.1"));

    // Stopped: polling ends at the next result, the background status reading takes over.
    live->monitoring()->stop();
    EXPECT_TRUE(live->statusLine()->backgroundOn());
    EXPECT_TRUE(waitUntil([&] { return !master()->isPolling(Request::Monitoring); }, 3000));
    const int after = decodes;
    EXPECT_FALSE(waitDecodes(1, 500));
    EXPECT_EQ(decodes, after);
}

// Values the simulator holds, decoded per type, size and speed unit.
TEST_F(MonitoringTest, ValuesPerTypeSizeAndUnit) {
    struct Case {
        SchemaType type;
        int size;
        int speedUnit; // Units_Nr: 0 об/мин, 1 Гц
        double torque;
        double current;
        const char* speedShown; // 20.25 rad/s in the speed unit, at one decimal
    };
    const Case cases[] = {
        {VIC, 1, 0, 0.1, 1, "193.4"}, {SIO, 5, 1, 1, 4, "3.2"}, {VSC, 2, 1, 0.1, 1, "3.2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << SchemaTypes::code(c.type) << " size " << c.size);
        stop();
        start(c.type, c.size);
        link.doc.setInteger(QStringLiteral("Units_Nr"), c.speedUnit);
        QString error;
        ASSERT_TRUE(link.editor->build(&error)) << error.toStdString();
        link.sim->ok(QStringLiteral("hold Nr 20"));
        link.sim->ok(QStringLiteral("hold Nr_fr 16384"));
        link.sim->ok(QStringLiteral("hold Torque -500"));
        link.sim->ok(QStringLiteral("hold Id 250"));
        link.sim->ok(QStringLiteral("hold Iv -100"));
        live->monitoring()->start();
        ASSERT_TRUE(waitDecodes(2));
        // The document keeps rad/s whatever the unit; the tree shows the unit.
        EXPECT_NEAR(link.doc.number(QStringLiteral("Nr")), 20.25, 1e-9);
        EXPECT_EQ(monitorCell("Nr"), QLatin1String(c.speedShown));
        EXPECT_NEAR(link.doc.number(QStringLiteral("Torque")), -5.0 * c.torque, 1e-9);
        EXPECT_NEAR(link.doc.number(QStringLiteral("Id")), 2.5 * c.current, 1e-9);
        EXPECT_NEAR(link.doc.number(QStringLiteral("Iv")), -1.0 * c.current, 1e-9);
        live->monitoring()->stop();
    }
}

// Failed cycles below the limit do not end monitoring or the link; it goes on once the line
// is clean.
TEST_F(MonitoringTest, FailedCyclesAreIssuedAgain) {
    start(VIC, 4);
    live->monitoring()->start();
    ASSERT_TRUE(waitDecodes(1));
    int failures = 0;
    QObject watch; // goes before the counts it feeds, the fixture's link lives on
    QObject::connect(master(), &ModbusMaster::resultError, &watch, [&](int, int) { ++failures; });
    // Four broken answers, to the monitor block or to the status line read after it.
    link.sim->ok(QStringLiteral("fault corrupt 4"));
    ASSERT_TRUE(waitUntil([&] { return failures >= 4; }, 8000));
    ASSERT_TRUE(waitDecodes(2));
    EXPECT_TRUE(link.link->isOnline());
    EXPECT_TRUE(live->monitoring()->isRunning());
    EXPECT_EQ(link.link->engine()->errorCount(), 0);
}

TEST_F(MonitoringTest, ARefusedCycleStopsMonitoringAndSaysSo) {
    MessageRecorder messages;
    start(VIC, 4);
    QSignalSpy running(live->monitoring(), &Monitoring::runningChanged);
    live->monitoring()->start();
    ASSERT_TRUE(waitDecodes(1));
    link.sim->ok(QStringLiteral("fault exception %1 1").arg(link.map.findRow("Zadanie")->addr));
    ASSERT_TRUE(waitUntil([&] { return !messages.entries.isEmpty(); }, 5000));
    EXPECT_EQ(messages.texts(), QStringList{"Номер ошибки : 1\r\nНеверно задана функция"});
    EXPECT_FALSE(live->monitoring()->isRunning());
    ASSERT_FALSE(running.isEmpty());
    EXPECT_FALSE(running.last().at(0).toBool()) << "the command offers Start again";
    EXPECT_FALSE(master()->isPolling(Request::Monitoring));
    EXPECT_TRUE(link.link->engine()->busy().isEmpty());
    EXPECT_TRUE(link.link->isOnline());
    EXPECT_TRUE(link.commands->enabled().receiveAll && link.commands->enabled().monitoring);
}

// Identification starts the background status reading; Disconnect stops everything.
TEST_F(MonitoringTest, IdentificationAndDisconnect) {
    start(VIC, 4);
    EXPECT_TRUE(live->statusLine()->backgroundOn());
    EXPECT_EQ(live->statusLine()->backgroundPeriod(), StatusLine::BackgroundPeriodMs);
    // The read at identification fills the status text.
    EXPECT_TRUE(waitUntil(
        [&] {
            return link.doc.value(QStringLiteral("StatusString")) !=
                       QStringLiteral("000000 000 000") ||
                   !live->statusLine()->look().statusText.isEmpty();
        },
        3000));
    live->monitoring()->start();
    ASSERT_TRUE(waitDecodes(1));
    link.link->disconnectDrive();
    EXPECT_FALSE(live->monitoring()->isRunning());
    EXPECT_FALSE(live->statusLine()->backgroundOn());
    EXPECT_FALSE(link.link->engine()->busy().has(BusyMark::Monitoring));
}

// Values and lamps that are no longer refreshed say so: grey values, lamps off, the last
// known texts kept. Live again only when an answer arrives.
TEST_F(MonitoringTest, ValuesAndLampsNoLongerRefreshedAreShownAsPast) {
    MessageRecorder messages;
    start(VIC, 4);
    const ParameterTreeModel* rows = link.editor->rows(TreeKind::Monitor);
    const auto valueLive = [&] {
        const ParameterRow* row = rows->findRow(QStringLiteral("Udc"));
        const QModelIndex cell = rows->indexOf(row, clnValue);
        const bool grey = cell.data(ParameterTreeModel::StaleRole).toBool();
        EXPECT_EQ(grey, !cell.data(Qt::ToolTipRole).toString().isEmpty());
        EXPECT_EQ(grey, !rows->isLive(QStringLiteral("Udc")));
        return !grey;
    };
    holdStatus("000000 100 000");
    ASSERT_TRUE(readStatus());
    EXPECT_EQ(panel.lampName(6), QStringLiteral("GreenOn"));
    EXPECT_FALSE(valueLive()) << "the file's value, never read from this drive";

    live->monitoring()->start();
    ASSERT_TRUE(waitDecodes(2));
    EXPECT_TRUE(valueLive());

    // A cycle without an answer: grey at once; the next answer makes it live again. (The
    // silence may fall on status reads first, hence a few.)
    int failedCycles = 0;
    bool liveAfterFailure = true;
    QObject watch; // goes before the counts it feeds, the fixture's link lives on
    QObject::connect(link.link->engine(), &RequestEngine::resultFailed, &watch, [&](int request) {
        if (request == Request::Monitoring) {
            ++failedCycles;
            liveAfterFailure = rows->isLive(QStringLiteral("Udc"));
        }
    });
    link.sim->ok(QStringLiteral("fault silent 4"));
    ASSERT_TRUE(waitUntil([&] { return failedCycles > 0; }, 15000));
    EXPECT_FALSE(liveAfterFailure);
    ASSERT_TRUE(waitDecodes(2, 15000));
    EXPECT_TRUE(valueLive());

    // Stopped by the user.
    live->monitoring()->stop();
    EXPECT_FALSE(valueLive());
    live->monitoring()->start();
    ASSERT_TRUE(waitDecodes(2));
    EXPECT_TRUE(valueLive());
    EXPECT_EQ(panel.lampName(6), QStringLiteral("GreenOn"));

    // The cable pulled: the link drops; the last values and texts stay, grey, lamps off.
    const QString text = panel.text(6);
    link.sim->ok(QStringLiteral("fault silent"));
    ASSERT_TRUE(waitUntil([&] { return !link.link->isOnline(); }, 30000));
    EXPECT_EQ(messages.texts(),
              QStringList{RequestEngine::timeoutText(link.doc.value(QStringLiteral("Name")),
                                                     link.link->engine()->slave())});
    EXPECT_TRUE(messages.texts().value(0).startsWith(
        QStringLiteral("Связь с устройством отсутствует (таймаут)!\r")));
    EXPECT_FALSE(valueLive());
    EXPECT_FALSE(live->statusLine()->isCurrent());
    EXPECT_EQ(panel.lampName(6), QStringLiteral("GreenOff"));
    EXPECT_EQ(panel.text(6), text);
    EXPECT_EQ(panel.topLevelItem(6)->foreground(StatusPanel::TextColumn).color(),
              QColor(128, 128, 128));

    // Connected again: the status line is current once it is read.
    link.sim->ok(QStringLiteral("fault clear"));
    ASSERT_TRUE(link.connectAndWait());
    ASSERT_TRUE(waitUntil([&] { return live->statusLine()->isCurrent(); }, 5000));
    EXPECT_EQ(panel.lampName(6), QStringLiteral("GreenOn"));
    EXPECT_EQ(panel.topLevelItem(6)->foreground(StatusPanel::TextColumn), QBrush());
}

} // namespace
