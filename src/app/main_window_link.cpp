// The main window's side of the drive link: the connection settings and direct address
// commands, and the link state and lamps of the active schema window in the status line.
#include "app/connection_dialog.h"
#include "app/dialog_runner.h"
#include "app/direct_address_dialog.h"
#include "app/main_window.h"
#include "app/schema_window.h"
#include "app/status_panels.h"
#include "app/traffic_window.h"
#include "link/drive_link.h"
#include "link/modbus/port_map.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

StatusPanels::LinkState panelState(DriveLink::State state) {
    switch (state) {
    case DriveLink::State::Online:
        return StatusPanels::LinkState::Online;
    case DriveLink::State::Connecting:
        return StatusPanels::LinkState::Connecting;
    case DriveLink::State::Offline:
        break;
    }
    return StatusPanels::LinkState::Offline;
}

} // namespace

void MainWindow::showConnectionSettings(SchemaWindow* form) {
    if (!form || !form->link())
        return;
    // The dialog edits this window's settings only (guarded: a modal dialog may outlive it).
    QPointer<SchemaWindow> target(form);
    ConnectionDialog dialog(form->link()->settings(), this,
                            [](int port) { return PortMap::describe(port); });
    DialogRunner::exec(dialog);
    if (!target || !target->link() || dialog.outcome() == ConnectionDialog::Cancelled)
        return;
    target->link()->setSettings(dialog.fields());
    if (dialog.outcome() == ConnectionDialog::StoredAndConnect)
        target->link()->connectDrive();
}

void MainWindow::showDirectAddress(SchemaWindow* form) {
    if (!form || !form->link())
        return;
    m_directAddress->setEngine(form->link()->engine());
    // It stays open for further writes until "Отмена".
    m_directAddress->show();
    m_directAddress->raise();
}

void MainWindow::showTrafficLog() {
    if (!m_trafficWindow)
        m_trafficWindow = new TrafficWindow(this);
    followTrafficLog();
    m_trafficWindow->show();
    m_trafficWindow->raise();
}

void MainWindow::followTrafficLog() {
    if (!m_trafficWindow)
        return;
    SchemaWindow* form = activeSchemaWindow();
    if (form && form->link())
        m_trafficWindow->setLog(form->link()->traffic(), form->windowTitle());
    else
        m_trafficWindow->setLog(nullptr);
}

void MainWindow::wireLink(SchemaWindow* form) {
    if (!form->link())
        return;
    auto isActive = [this, form] { return activeSchemaWindow() == form; };
    connect(form, &SchemaWindow::linkStateChanged, this, [this, form, isActive] {
        if (isActive())
            showLinkState(form);
        updateActions();
    });
    connect(form, &SchemaWindow::lampsChanged, this, [this, form, isActive] {
        if (!isActive())
            return;
        m_panels->setTxLamp(static_cast<Lamp>(form->link()->txLamp()));
        m_panels->setRxLamp(static_cast<Lamp>(form->link()->rxLamp()));
    });
    connect(form, &SchemaWindow::linkCommandsChanged, this, &MainWindow::updateActions);
    connect(form, &SchemaWindow::closing, this, [this, form] {
        // The dialog must not write to a window that is going away.
        if (m_directAddress->isVisible() && activeSchemaWindow() == form)
            m_directAddress->setEngine(nullptr);
    });
}

void MainWindow::showLinkState(SchemaWindow* form) {
    if (form && form->link())
        m_panels->setLinkState(panelState(form->link()->state()));
}
