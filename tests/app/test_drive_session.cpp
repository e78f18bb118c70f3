// A session with the simulated drive through the program's own windows and commands: connect
// from the connection settings, change a parameter, lose the drive.
#include "core/process_flags.h"
#include "core/register_map.h"
#include "gui/live/control_panel.h"
#include "gui/live/live_operations.h"
#include "gui/live/trip_banner.h"
#include "gui/live/two_position_switch.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"
#include "link/drive_link.h"
#include "live/cyclogram.h"
#include "params/schema_editor.h"
#include "support/app_fixture.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"

#include "params/parameter_row.h"
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class DriveSessionTest : public AppTest {};

TEST_F(DriveSessionTest, ConnectEditAndLoseTheDrive) {
    folder.useDeliveredSysFiles();
    ProcessFlags::setImmediateWrite(true);
    DriveSimProcess drive; // VIC-32 А
    auto main = makeMainWindow();
    SchemaWindow* form = onlineNewSchema(*main, drive);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->receiveAllAction->isEnabled());
    EXPECT_FALSE(form->connectAction->isEnabled());
    EXPECT_FALSE(main->connectionSettingsAction->isEnabled());

    // The access level decides the transmit commands of a connected window at once.
    main->applyAccessLevel(AccessLevel::Basic);
    EXPECT_FALSE(form->transmitAllAction->isEnabled());
    EXPECT_FALSE(form->startAutoSetupAction->isEnabled());
    main->applyAccessLevel(AccessLevel::User);
    EXPECT_TRUE(form->transmitAllAction->isEnabled());
    EXPECT_TRUE(form->resetSettingsAction->isEnabled());
    EXPECT_TRUE(form->startAutoSetupAction->isEnabled());
    EXPECT_FALSE(form->transmitEditedAction->isEnabled()) << "nothing is edited";
    EXPECT_TRUE(form->compareWithDriveAction->isEnabled());
    // Lowered again, the level takes them away; the window follows the link's command state.
    main->applyAccessLevel(AccessLevel::Basic);
    for (QAction* a : {form->transmitAllAction, form->resetSettingsAction,
                       form->startAutoSetupAction, form->compareWithDriveAction})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(form->receiveAllAction->isEnabled());

    // "Кп рс" of set 1 reaches the drive.
    const RegisterRow* kp = form->registerMap().findRow("RS_Kp1");
    ASSERT_NE(kp, nullptr);
    ASSERT_TRUE(form->editor()->commitValue(TreeKind::Main, "RS_Kp1", CommitFrom::User, "7.5"));
    const int expected = qRound(form->document().number("RS_Kp1") / kp->scale);
    EXPECT_TRUE(waitUntil([&] { return drive.get("RS_Kp1") == expected; }, 3000));

    // A receive brings the drive's speed unit along, and the speed rows follow it.
    drive.set("Units_Nr", 1); // Гц
    form->receiveAllAction->trigger();
    ASSERT_TRUE(waitUntil([&] { return form->receiveAllAction->isEnabled(); }, 10000));
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
    EXPECT_EQ(form->document().integer("Units_Nr"), 1);
    EXPECT_EQ(form->editor()->findRow(TreeKind::Main, "Nrmax1")->text(clnUnit), "Гц");
    EXPECT_TRUE(form->isModified());

    // The drive goes away: the link drops with the time-out message, the window stays usable.
    drive.kill();
    form->editor()->commitValue(TreeKind::Main, "RS_Kp1", CommitFrom::User, "8");
    ASSERT_TRUE(waitUntil([&] { return main->statusPanels()->text(0) == "OFFLINE"; }, 15000));
    EXPECT_TRUE(waitUntil([&] { return !recorder.texts().isEmpty(); }, 5000));
    EXPECT_EQ(recorder.texts(), QStringList{"Не удалось установить связь с устройством!"});
    EXPECT_TRUE(form->connectAction->isEnabled());
    EXPECT_FALSE(form->receiveAllAction->isEnabled());
    EXPECT_TRUE(main->connectionSettingsAction->isEnabled());
}

// A trip shows in a red strip above the pages, as the status panel names it, until a status
// line no longer reports it.
TEST_F(DriveSessionTest, TripBannerShowsUntilTheTripIsReset) {
    folder.useDeliveredSysFiles();
    DriveSimProcess drive;
    auto main = makeMainWindow();
    SchemaWindow* form = onlineNewSchema(*main, drive);
    ASSERT_NE(form, nullptr);
    TripBanner* banner = form->tripBanner();
    ControlPanel* panel = form->findChild<ControlPanel*>();
    ASSERT_TRUE(banner && panel);
    EXPECT_TRUE(banner->isHidden());

    drive.ok("trip 4");
    form->readStatusLineAction->trigger();
    ASSERT_TRUE(waitUntil([&] { return !banner->isHidden(); }, 5000));
    EXPECT_EQ(banner->text(), "П4: C [Защита от сбоя в микропроцессорном ядре]");
    EXPECT_TRUE(banner->isVisible());
    // Above the page, over its whole width.
    const QRect page(form->pages()->mapTo(form, QPoint()), form->pages()->size());
    const QRect strip(banner->mapTo(form, QPoint()), banner->size());
    EXPECT_LE(strip.bottom(), page.top());
    EXPECT_EQ(strip.width(), page.width());
    // Another page, the same strip.
    form->setCurrentPage(SchemaWindow::ParamsPage);
    EXPECT_TRUE(banner->isVisible());
    form->setCurrentPage(SchemaWindow::ModesPage);

    QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return banner->isHidden(); }, 5000));
    EXPECT_EQ(drive.get("Status4"), 0);
    EXPECT_TRUE(banner->isCurrent());

    // A trip, then the link ends: the last trip stays in sight, marked as past.
    drive.ok("trip 4");
    form->readStatusLineAction->trigger();
    ASSERT_TRUE(waitUntil([&] { return !banner->isHidden(); }, 5000));
    form->disconnectAction->trigger();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(banner->isCurrent());
    EXPECT_EQ(banner->text(), "П4: C [Защита от сбоя в микропроцессорном ядре]");
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

// Disconnect and closing ask first while the drive is enabled: "No" leaves the window online
// and the drive as it was; "Yes" goes on, and the drive's reference is 0 before the line
// closes, whether a profile played or a reference was typed. With ENABLE off nothing is
// asked, and a typed reference still goes back to 0.
TEST_F(DriveSessionTest, LeavingAnEnabledDriveAsksFirst) {
    folder.useDeliveredSysFiles();
    DriveSimProcess drive;
    auto main = makeMainWindow();
    QPointer<SchemaWindow> form = onlineNewSchema(*main, drive);
    ASSERT_FALSE(form.isNull());
    ControlPanel* panel = form->findChild<ControlPanel*>();
    ASSERT_NE(panel, nullptr);
    QTemporaryDir dir;
    const QString profile = dir.filePath("long.cgm");
    {
        QFile f(profile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1 300 60000 1\n");
    }
    LiveOperations::cyclogram(form->workspace())->setFilePath(profile);

    const auto enable = [&](bool on) {
        if (!form->isOnline()) {
            form->connectAction->trigger();
            ASSERT_TRUE(waitUntil([&] { return form->isOnline(); }, 10000));
            ASSERT_TRUE(waitUntil([&] { return panel->isEnabled(); }, 5000));
        }
        if (panel->enableSwitch()->isOn() != on)
            QTest::mouseClick(panel->enableSwitch(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return drive.get("Enable") == int(on); }, 5000));
        ASSERT_EQ(panel->enableSwitch()->isOn(), on);
    };
    const auto play = [&] {
        QTest::mouseClick(panel->cyclogramButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return drive.get("Step0Nr") == 31; }, 5000)); // 300 об/мин
    };
    const auto typeReference = [&] {
        QLineEdit* edit = panel->referenceEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "500");
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return drive.get("Step0Nr") == 52; }, 5000)); // 500 об/мин
    };
    const auto disconnect = [&] { form->disconnectAction->trigger(); };
    const auto closeWindow = [&] { form->subWindow()->close(); };
    const auto closeProgram = [&] { main->close(); };
    struct Case {
        const char* what;
        bool enabled;
        bool playing;
        bool typed; // a reference typed into the panel
        std::function<void()> leave;
        QString question; // empty: none asked
        MessageSink::Button answer;
        bool online; // afterwards
    } cases[] = {
        {"Disconnect, No", true, true, false, disconnect, SchemaWindow::disconnectQuestion(),
         MessageSink::No, true},
        {"close the window, No", true, false, false, closeWindow, SchemaWindow::closeQuestion(),
         MessageSink::No, true},
        {"exit, No", true, false, false, closeProgram, SchemaWindow::closeQuestion(),
         MessageSink::No, true},
        {"exit, dismissed", true, false, false, closeProgram, SchemaWindow::closeQuestion(),
         MessageSink::Cancel, true},
        {"Disconnect, ENABLE off", false, false, false, disconnect, QString(), MessageSink::No,
         false},
        {"Disconnect, ENABLE off, reference typed", false, false, true, disconnect, QString(),
         MessageSink::No, false},
        {"Disconnect, Yes", true, true, false, disconnect, SchemaWindow::disconnectQuestion(),
         MessageSink::Yes, false},
        {"Disconnect, Yes, reference typed", true, false, true, disconnect,
         SchemaWindow::disconnectQuestion(), MessageSink::Yes, false},
        {"exit, Yes, reference typed", true, false, true, closeProgram,
         SchemaWindow::closeQuestion(), MessageSink::Yes, false},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(form.isNull()) << c.what;
        enable(c.enabled);
        if (c.playing)
            play();
        if (c.typed)
            typeReference();
        // Only the question asked here: the identification has changed the new schema.
        form->setModified(false);
        recorder.clear();
        recorder.answers = {c.answer};
        c.leave();
        EXPECT_EQ(recorder.texts(), c.question.isEmpty() ? QStringList() : QStringList{c.question})
            << c.what;
        recorder.answers.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.online) {
            ASSERT_FALSE(form.isNull()) << c.what;
            EXPECT_TRUE(form->isOnline()) << c.what;
            EXPECT_TRUE(main->isVisible()) << c.what;
            EXPECT_EQ(drive.get("Enable"), 1) << c.what;
            EXPECT_EQ(LiveOperations::cyclogram(form->workspace())->isRunning(), c.playing)
                << c.what;
            if (c.playing) {
                LiveOperations::cyclogram(form->workspace())->stop();
                ASSERT_TRUE(waitUntil([&] { return drive.get("Step0Nr") == 0; }, 5000));
            }
        } else {
            EXPECT_TRUE(form.isNull() || !form->isOnline()) << c.what;
            // The drive's reference is 0 before the line closed.
            EXPECT_EQ(drive.get("Step0Nr"), 0) << c.what;
            EXPECT_EQ(drive.get("Step0Nr_fr"), 0) << c.what;
        }
    }
    EXPECT_TRUE(form.isNull()) << "the window did not close on Yes";
}

} // namespace
