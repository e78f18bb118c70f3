// The schema window's control part: the active-set command through its dialog, the status
// bar, and the control panel on the "Режимы" page.
#include "gui/live/active_set_dialog.h"
#include "gui/live/control_panel.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class ActiveSetWindowTest : public AppTest {};

// The three choices run on one window and build on each other, so a cancelled dialog is checked
// against a set other than the initial one.
TEST_F(ActiveSetWindowTest, ChosenSetIsStoredAndShownInTheStatusBar) {
    auto main = makeMainWindow();
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->currParamSet(), 1);
    EXPECT_TRUE(form->selectParamSetAction->isEnabled());
    EXPECT_FALSE(form->isModified());

    struct Case {
        int chosen;
        bool apply;
        int expected;
    } cases[] = {{3, true, 3}, {2, false, 3}, {1, true, 1}};
    // Set 3 is applied; set 2 is chosen but cancelled, so 3 remains; then set 1 is applied.
    for (const Case& c : cases) {
        onDialog<ActiveSetDialog>([&](ActiveSetDialog& dialog) {
            // The window manager cuts a title wider than the window; the list alone is narrow.
            EXPECT_GT(dialog.width(),
                      dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 100);
            // Rows count from 0 and sets from 1: set 3 is row 2.
            dialog.setList()->setCurrentRow(c.chosen - 1);
            QTest::mouseClick(c.apply ? dialog.applyButton() : dialog.cancelButton(),
                              Qt::LeftButton);
            return dialog.result();
        });
        // The hook above answers the dialog while this call runs, so the result can be checked
        // right after it.
        form->selectParamSetAction->trigger();
        EXPECT_EQ(form->currParamSet(), c.expected) << c.chosen;
        EXPECT_EQ(main->statusPanels()->text(4),
                  QStringLiteral("Активный набор параметров: %1").arg(c.expected))
            << c.chosen;
    }
    // Set 1 was also the initial set, yet the schema counts as modified: the flag records that
    // something was changed, not whether the final value differs.
    EXPECT_TRUE(form->isModified());
    EXPECT_TRUE(recorder.entries.isEmpty());
}

// A window just opened has no connection, so the panel is present but locked, along with the
// commands that need a drive.
TEST_F(ActiveSetWindowTest, ControlPanelSitsOnTheModesPageDisabledOffline) {
    auto main = makeMainWindow();
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    ASSERT_NE(form, nullptr);
    auto* panel = form->findChild<ControlPanel*>();
    ASSERT_NE(panel, nullptr);
    // The panel is found by its type anywhere in the window, so its page has to be checked
    // separately.
    EXPECT_TRUE(form->pages()->widget(SchemaWindow::ModesPage)->isAncestorOf(panel));
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_FALSE(form->determineSensorAngleAction->isEnabled());
    EXPECT_FALSE(form->startAutoSetupAction->isEnabled());
    EXPECT_FALSE(form->resetSettingsAction->isEnabled());
}

} // namespace
