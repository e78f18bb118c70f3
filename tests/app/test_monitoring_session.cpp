// A person with the simulated drive: connects, starts monitoring on the "Режимы" page and
// watches the monitored values and the status panel follow the drive.
#include "app/connection_dialog.h"
#include "app/main_form.h"
#include "app/schema_form.h"
#include "app/schema_param_form.h"
#include "app/status_panels.h"
#include "live/status_panel.h"
#include "schema/schema_editor.h"
#include "support/app_fixture.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

class MonitoringSessionTest : public AppTest {};

TEST_F(MonitoringSessionTest, MonitorTreeAndStatusPanelFollowTheDrive) {
    folder.useDeliveredSysFiles();
    DriveSimProcess drive;
    QString error;
    ASSERT_TRUE(drive.start(&error)) << error.toStdString();
    drive.usePort(1);

    auto main = makeMainForm();
    onDialog<TSchemaParamForm>([](TSchemaParamForm& d) {
        d.setName("Привод");
        d.setTypeIndex(1);  // VIC
        d.setPowerIndex(3); // 32 А
        d.confirm();
        return d.result();
    });
    TSchemaForm* form = main->newSchema();
    ASSERT_NE(form, nullptr);
    // The status panel heads the room beside the monitored values.
    ASSERT_NE(form->statusPanel(), nullptr);
    EXPECT_EQ(form->modesSideArea()->itemAt(0)->widget(), form->statusPanel());
    EXPECT_EQ(form->statusPanel()->text(0), "[Не активен]");
    EXPECT_FALSE(form->MonitoringAction->isEnabled());

    onDialog<TConnectionForm>([](TConnectionForm& d) {
        d.portBox()->setCurrentIndex(0);
        d.modeBox()->setCurrentIndex(0); // RTU
        d.baudBox()->setCurrentText("19200");
        d.connectPressed();
        return int(QDialog::Accepted);
    });
    main->ConnectSetupAction->trigger();
    clearDialogHook();
    ASSERT_TRUE(waitUntil([&] { return main->statusPanels()->text(0) == "ONLINE"; }, 5000))
        << recorder.texts().join('|').toStdString();

    form->setCurrentPage(TSchemaForm::ModesPage);
    ASSERT_TRUE(form->MonitoringAction->isEnabled());
    drive.ok("hold Udc 5555");
    drive.ok("status 1 2");
    form->MonitoringAction->trigger();
    EXPECT_EQ(form->MonitoringAction->text(), "Остановить мониторинг");
    QTreeWidgetItem* udc = form->editor()->findRow(TreeKind::Monitor, "Udc");
    ASSERT_NE(udc, nullptr);
    EXPECT_TRUE(waitUntil([&] { return udc->text(clnValue) == "555.5"; }, 5000))
        << udc->text(clnValue).toStdString();
    EXPECT_TRUE(waitUntil([&] { return form->statusPanel()->lampName(0) == "RedOn"; }, 5000));
    EXPECT_EQ(form->statusPanel()->text(0), "О [Аппаратная максимально-токовая защита]");

    form->MonitoringAction->trigger();
    EXPECT_EQ(form->MonitoringAction->text(), "Запустить мониторинг");

    // "Строка состояния" reads the line once.
    drive.ok("status 1 0");
    form->StatusLineAction->trigger();
    EXPECT_TRUE(waitUntil([&] { return form->statusPanel()->lampName(0) == "RedOff"; }, 5000));
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

} // namespace
