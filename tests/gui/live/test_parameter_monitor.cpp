#include "core/schema_document.h"
#include "gui/live/live_monitors.h"
#include "gui/params/editor_views.h"
#include "gui/params/param_tree.h"
#include "link/connection_settings.h"
#include "params/tree_columns.h"
#include "support/workspace_link.h"

#include "params/parameter_row.h"
#include <QAction>
#include <gtest/gtest.h>

namespace {

enum Page { Modes, Params };

class ParameterMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(link.setUp(SchemaType::Vic, 4, &error)) << error.toStdString();
        live = link.live;
        live->setPages([this] { return page == Modes; }, [this] { return page == Params; });
        ASSERT_TRUE(link.connectAndWait());
        tree = EditorViews::of(link.editor)->tree(TreeKind::Main);
    }
    void TearDown() override {
        if (link.link)
            link.link->disconnectDrive();
    }
    // The context menu's item of that caption.
    QAction* item(const char* caption) {
        for (QAction* a : tree->actions()) {
            if (a->text() == QString::fromUtf8(caption))
                return a;
        }
        ADD_FAILURE() << "no menu item " << caption;
        return nullptr;
    }
    double fpwm() { return link.doc.number(QStringLiteral("Fpwm")); }
    // The PWM frequency the drive holds, in its steps of 500 Hz.
    void driveFpwm(int hz) { link.sim->set(QStringLiteral("Fpwm"), hz / 500); }

    WorkspaceLink link;
    LiveMonitors* live = nullptr;
    ParamTree* tree = nullptr;
    int page = Params;
};

TEST_F(ParameterMonitorTest, MenuItems) {
    const QList<QAction*> actions = tree->actions();
    QStringList captions;
    for (QAction* a : actions) {
        if (!a->isSeparator())
            captions << a->text();
    }
    EXPECT_EQ(captions,
              (QStringList{"Включить обновление", "Один раз", "1 сек", "2 сек", "5 сек"}));
    EXPECT_EQ(tree->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(item("Включить обновление")->isCheckable());
    EXPECT_FALSE(item("Включить обновление")->isChecked());
    EXPECT_TRUE(item("Один раз")->isChecked());
    // The period items are a radio group.
    item("2 сек")->trigger();
    EXPECT_FALSE(item("Один раз")->isChecked());
    EXPECT_EQ(live->parameterMonitor()->period(), ParameterMonitor::Period::TwoSeconds);
}

TEST_F(ParameterMonitorTest, ReadsTheFocusedRowOnceOrPeriodically) {
    tree->setCurrentRow(link.editor->findRow(TreeKind::Main, QStringLiteral("Fpwm")));
    driveFpwm(6000);
    item("Включить обновление")->trigger();
    ASSERT_TRUE(waitUntil([&] { return fpwm() == 6000; }, 3000));
    // "Один раз": no timer.
    EXPECT_FALSE(live->parameterMonitor()->timerRunning());

    item("1 сек")->trigger();
    live->parameterMonitor()->start();
    EXPECT_TRUE(live->parameterMonitor()->timerRunning());
    driveFpwm(7000);
    ASSERT_TRUE(waitUntil([&] { return fpwm() == 7000; }, 3000));

    // On another page the timer reads nothing.
    page = Modes;
    driveFpwm(8000);
    EXPECT_FALSE(waitUntil([&] { return fpwm() == 8000; }, 1600));
    page = Params;
    ASSERT_TRUE(waitUntil([&] { return fpwm() == 8000; }, 3000));

    item("Включить обновление")->trigger(); // off
    EXPECT_FALSE(live->parameterMonitor()->timerRunning());
    EXPECT_TRUE(live->statusLine()->backgroundOn());
    driveFpwm(9000);
    EXPECT_FALSE(waitUntil([&] { return fpwm() == 9000; }, 1500));
}

TEST_F(ParameterMonitorTest, GroupRowsAreNotRead) {
    ParameterRow* group = link.editor->findRow(TreeKind::Main, QStringLiteral("Fpwm"))->parent();
    ASSERT_NE(group, nullptr);
    tree->setCurrentRow(group);
    const QString before = link.link->engine()->currentName();
    item("Включить обновление")->trigger();
    EXPECT_FALSE(link.link->engine()->busy().has(BusyMark::ReadPending));
    EXPECT_EQ(link.link->engine()->currentName(), before);
    // A move to a parameter while the switch is on reads it.
    driveFpwm(4500);
    tree->setCurrentRow(link.editor->findRow(TreeKind::Main, QStringLiteral("Fpwm")));
    EXPECT_TRUE(waitUntil([&] { return fpwm() == 4500; }, 3000));
}

TEST_F(ParameterMonitorTest, SwitchStartsClearedWhenTheWindowIsShown) {
    item("Включить обновление")->setChecked(true);
    live->parameterMonitor()->windowShown();
    EXPECT_FALSE(item("Включить обновление")->isChecked());
}

} // namespace
