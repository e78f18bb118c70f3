// The schema window's part of running the drive: the control panel and its cyclogram on the
// "Режимы" page, the commissioning procedures and the choice of the active parameter set.
#include "gui/live/live_operations.h"
#include "gui/windows/schema_window.h"

#include "gui/windows/dialog_runner.h"

#include "gui/live/active_set_command.h"
#include "gui/live/active_set_dialog.h"
#include "gui/live/control_panel.h"
#include "gui/params/diagram_page.h"
#include "link/drive_link.h"
#include "link/link_command_state.h"
#include "link/section_transfer.h"
#include "live/procedures.h"
#include "params/schema_editor.h"

#include <QAction>
#include <QVBoxLayout>

void SchemaWindow::attachControl() {
    RequestEngine* engine = link()->engine();
    m_controlPanel = new ControlPanel(engine, editor(),
                                      LiveOperations::cyclogram(m_workspace.get()), m_modesSide);
    // Below the status panel; the stretch keeps both at the top.
    m_modesSideLayout->addWidget(m_controlPanel);
    m_modesSideLayout->addStretch(1);
    m_modesSide->show();
    LinkCommandState* commands = m_workspace->commandState();
    connect(commands, &LinkCommandState::changed, m_controlPanel,
            [this, commands] { m_controlPanel->setOnline(commands->enabled().controlPanel); });

    CommissioningProcedures* procedures = LiveOperations::procedures(m_workspace.get());
    connect(determineSensorAngleAction, &QAction::triggered, this,
            [procedures] { procedures->angleCorrection(); });
    connect(startAutoSetupAction, &QAction::triggered, this,
            [procedures] { procedures->autoSetup(); });
    connect(resetSettingsAction, &QAction::triggered, this,
            [procedures] { procedures->resetSettings(); });

    m_activeSet = new ActiveSetCommand(&document(), editor(), engine, this, this);
    m_activeSet->setChooser([this](int current) {
        ActiveSetDialog dialog(current, this);
        return DialogRunner::exec(dialog) == QDialog::Accepted ? dialog.chosenSet() : 0;
    });
    connect(selectParamSetAction, &QAction::triggered, m_activeSet, &ActiveSetCommand::run);
    connect(m_activeSet, &ActiveSetCommand::activeSetChanged, this, [this](int set) {
        setModified(true);
        if (m_diagram)
            m_diagram->activeParamSetChanged(set);
        emit activeParamSetChanged(set);
    });
}
