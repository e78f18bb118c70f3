// The main window's side of the drive link: the "ПЧ" menu, the connection settings and direct
// address commands, and the link state and lamps of the active schema window in the status
// line.
#include "gui/windows/connection_dialog.h"
#include "gui/windows/dialog_runner.h"
#include "gui/windows/direct_address_dialog.h"
#include "gui/windows/line_scan_dialog.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"
#include "gui/windows/traffic_window.h"
#include "link/drive_link.h"
#include "modbus/port_map.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// The link commands the menu offers; the task pane of each schema window has them too. Their
// keys are free elsewhere: F1 is help, F2 edits in the trees, Ctrl+F4/Ctrl+F6 and Ctrl+Tab
// belong to the window area.
struct DriveCommand {
    QAction* MainWindow::*member;
    QAction* SchemaWindow::*target;
    const char* caption; // with no schema window; otherwise the window's own text
    const char* shortcut;
    bool separatorBefore;
};

const DriveCommand driveCommands[] = {
    {&MainWindow::driveConnectAction, &SchemaWindow::connectAction, "Соединиться с ПЧ", "F5",
     false},
    {&MainWindow::driveDisconnectAction, &SchemaWindow::disconnectAction, "Разъединиться с ПЧ",
     "Shift+F5", false},
    {&MainWindow::driveReceiveAllAction, &SchemaWindow::receiveAllAction, "Параметры ПЧ в схему",
     "F6", true},
    {&MainWindow::driveWriteEditedAction, &SchemaWindow::transmitEditedAction,
     "Записать изменения в ПЧ", "F7", false},
    {&MainWindow::driveMonitoringAction, &SchemaWindow::toggleMonitoringAction,
     "Запустить мониторинг", "F8", true},
};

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

void MainWindow::createDriveMenu() {
    m_driveMenu = menuBar()->addMenu(QStringLiteral("ПЧ"));
    for (const DriveCommand& c : driveCommands) {
        auto* action = new QAction(QString::fromUtf8(c.caption), this);
        action->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, target = c.target] {
            SchemaWindow* form = activeSchemaWindow();
            // The key may come before the menu has followed a change of the window.
            if (form && (form->*target)->isEnabled())
                (form->*target)->trigger();
        });
        if (c.separatorBefore)
            m_driveMenu->addSeparator();
        m_driveMenu->addAction(action);
        this->*(c.member) = action;
    }
    connect(m_driveMenu, &QMenu::aboutToShow, this, &MainWindow::updateActions);
}

void MainWindow::syncDriveCommands() {
    SchemaWindow* form = activeSchemaWindow();
    for (const DriveCommand& c : driveCommands) {
        QAction* action = this->*(c.member);
        QAction* target = form ? form->*(c.target) : nullptr;
        action->setEnabled(target && target->isEnabled() && target->isVisible());
        action->setText(target ? target->text() : QString::fromUtf8(c.caption));
        action->setStatusTip(target ? target->statusTip() : QString());
    }
}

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

void MainWindow::showLineScan() {
    if (!m_lineScan) {
        m_lineScan = new LineScanDialog(this);
        connect(m_lineScan, &LineScanDialog::openSchemaRequested, this,
                [this](SchemaType type, int powerSize, const ConnectionSettings& line) {
                    newSchemaForDrive(type, powerSize, line);
                });
    }
    m_lineScan->show();
    m_lineScan->raise();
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
    // The monitoring command changes its text with the state it starts or stops.
    for (const DriveCommand& c : driveCommands) {
        connect(form->*(c.target), &QAction::changed, this, [this, isActive] {
            if (isActive())
                syncDriveCommands();
        });
    }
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
