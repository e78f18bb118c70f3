// How the application tests begin a session with the simulated drive: through the same
// dialogs a person uses.
#include "app_fixture.h"

#include "core/schema_types.h"
#include "gui/windows/connection_dialog.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_params_dialog.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"

#include <QComboBox>

namespace {

// The schema type the simulator stands for; Unknown when it is none that New can make.
SchemaType typeOf(const DriveSimProcess& drive) {
    for (SchemaType type : SchemaTypes::creatable) {
        if (SchemaTypes::shortName(type) == drive.config().type)
            return type;
    }
    return SchemaType::Unknown;
}

} // namespace

SchemaWindow* AppTest::newSchemaThroughDialog(MainWindow& main, SchemaType type, int powerSize,
                                              const QString& name) {
    onDialog<SchemaParamsDialog>([type, powerSize, name](SchemaParamsDialog& d) {
        d.setName(name);
        d.setType(type);
        d.setPowerIndex(powerSize - 1);
        d.confirm();
        return d.result();
    });
    SchemaWindow* form = main.newSchema();
    clearDialogHook();
    if (!form)
        ADD_FAILURE() << "no new schema: " << recorder.texts().join('|').toStdString();
    return form;
}

bool AppTest::connectThroughDialog(MainWindow& main, DriveSimProcess& drive) {
    if (!drive.isRunning()) {
        QString error;
        if (!drive.start(&error)) {
            ADD_FAILURE() << "the simulator did not start: " << error.toStdString();
            return false;
        }
    }
    drive.usePort(1);
    const int mode = drive.config().mode == QLatin1String("ascii") ? 1 : 0;
    const QString baud = QString::number(drive.config().baud);
    onDialog<ConnectionDialog>([mode, baud](ConnectionDialog& d) {
        d.portBox()->setCurrentIndex(0);
        d.modeBox()->setCurrentIndex(mode);
        d.baudBox()->setCurrentText(baud);
        d.connectPressed();
        return int(QDialog::Accepted);
    });
    main.connectionSettingsAction->trigger();
    clearDialogHook();
    if (!waitUntil([&] { return main.statusPanels()->text(0) == QLatin1String("ONLINE"); },
                   10000)) {
        ADD_FAILURE() << "not ONLINE: " << recorder.texts().join('|').toStdString();
        return false;
    }
    return true;
}

SchemaWindow* AppTest::onlineNewSchema(MainWindow& main, DriveSimProcess& drive) {
    const SchemaType type = typeOf(drive);
    if (type == SchemaType::Unknown) {
        ADD_FAILURE() << "no schema type for a " << drive.config().type.toStdString();
        return nullptr;
    }
    SchemaWindow* form = newSchemaThroughDialog(main, type, drive.config().size);
    return form && connectThroughDialog(main, drive) ? form : nullptr;
}
