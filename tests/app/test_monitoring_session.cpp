// A person with the simulated drive: connects, starts monitoring on the "Режимы" page and
// watches the monitored values and the status panel follow the drive.
#include "gui/live/status_panel.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "params/schema_editor.h"
#include "support/app_fixture.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"

#include "params/parameter_row.h"
#include <QAction>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

class MonitoringSessionTest : public AppTest {};

TEST_F(MonitoringSessionTest, MonitorTreeAndStatusPanelFollowTheDrive) {
    folder.useDeliveredSysFiles();
    DriveSimProcess drive; // VIC-32 А
    auto main = makeMainWindow();
    SchemaWindow* form = newSchemaThroughDialog(*main, SchemaType::Vic, 4);
    ASSERT_NE(form, nullptr);
    // The status panel heads the room beside the monitored values.
    ASSERT_NE(form->statusPanel(), nullptr);
    EXPECT_EQ(form->modesSideArea()->itemAt(0)->widget(), form->statusPanel());
    EXPECT_EQ(form->statusPanel()->text(0), "[Не активен]");
    EXPECT_FALSE(form->toggleMonitoringAction->isEnabled());

    ASSERT_TRUE(connectThroughDialog(*main, drive));

    form->setCurrentPage(SchemaWindow::ModesPage);
    ASSERT_TRUE(form->toggleMonitoringAction->isEnabled());
    drive.ok("hold Udc 5555");
    drive.ok("status 1 2");
    form->toggleMonitoringAction->trigger();
    EXPECT_EQ(form->toggleMonitoringAction->text(), "Остановить мониторинг");
    ParameterRow* udc = form->editor()->findRow(TreeKind::Monitor, "Udc");
    ASSERT_NE(udc, nullptr);
    EXPECT_TRUE(waitUntil([&] { return udc->text(clnValue) == "555.5"; }, 5000))
        << udc->text(clnValue).toStdString();
    EXPECT_TRUE(waitUntil([&] { return form->statusPanel()->lampName(0) == "RedOn"; }, 5000));
    EXPECT_EQ(form->statusPanel()->text(0), "О [Аппаратная максимально-токовая защита]");

    form->toggleMonitoringAction->trigger();
    EXPECT_EQ(form->toggleMonitoringAction->text(), "Запустить мониторинг");

    // "Строка состояния" reads the line once.
    drive.ok("status 1 0");
    form->readStatusLineAction->trigger();
    EXPECT_TRUE(waitUntil([&] { return form->statusPanel()->lampName(0) == "RedOff"; }, 5000));
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

} // namespace
