#include "link/link_command_state.h"

#include "link/request_engine.h"
#include "link/section_transfer.h"
#include "schema/schema_editor.h"

LinkCommandState::LinkCommandState(DriveLink* link, SectionTransfer* transfer, QObject* parent)
    : QObject(parent), m_link(link), m_linkState(link->state()) {
    connect(link, &DriveLink::stateChanged, this, &LinkCommandState::linkStateChanged);
    connect(link, &DriveLink::accessLevelChanged, this, &LinkCommandState::accessLevelChanged);
    connect(link->engine(), &RequestEngine::requestRefused, this, &LinkCommandState::transferEnded);
    if (transfer) {
        connect(transfer, &SectionTransfer::bulkCommandStarted, this,
                &LinkCommandState::transferStarted);
        connect(transfer, &SectionTransfer::stopRequested, this, &LinkCommandState::stopPressed);
        connect(transfer, &SectionTransfer::finished, this, &LinkCommandState::transferEnded);
    }
}

void LinkCommandState::followEditedMarks(SchemaEditor* editor) {
    connect(editor, &SchemaEditor::editedRowsChanged, this, &LinkCommandState::editedRowsChanged);
}

bool LinkCommandState::online() const {
    return m_link->state() == DriveLink::State::Online;
}

bool LinkCommandState::aboveBasic() const {
    return m_link->engine()->accessLevel() > 0;
}

void LinkCommandState::linkStateChanged() {
    if (m_link->state() == m_linkState)
        return;
    m_linkState = m_link->state();
    switch (m_linkState) {
    case DriveLink::State::Offline:
        // Everything but Connect goes with the link; a transfer still running ends at its
        // next step.
        m_commands = LinkCommands();
        break;
    case DriveLink::State::Connecting:
        m_commands = LinkCommands();
        m_commands.connect = false;
        m_commands.disconnect = true;
        break;
    case DriveLink::State::Online:
        m_commands.controlPanel = true;
        m_commands.receiveAll = true;
        m_commands.monitoring = true;
        m_commands.sensorAngle = true;
        m_commands.statusLine = true;
        m_commands.stopTransfer = false;
        if (aboveBasic()) {
            m_commands.transmitAll = true;
            m_commands.settingsReset = true;
            m_commands.autoSetup = true;
        }
        break;
    }
    emit changed();
}

void LinkCommandState::transferStarted() {
    m_commands.receiveAll = false;
    m_commands.transmitAll = false;
    m_commands.writeEdited = false;
    m_commands.stopTransfer = true;
    emit changed();
}

void LinkCommandState::transferEnded() {
    // While connecting (an identification refused with exception 1 or 2, say) nothing may be
    // transferred yet.
    if (online()) {
        m_commands.receiveAll = true;
        if (aboveBasic()) {
            m_commands.transmitAll = true;
            m_commands.writeEdited = true;
        }
    }
    m_commands.stopTransfer = false;
    emit changed();
}

void LinkCommandState::stopPressed() {
    m_commands.stopTransfer = false;
    emit changed();
}

void LinkCommandState::editedRowsChanged(bool anyEdited) {
    // Not while a transfer runs: starting another would abandon it.
    m_commands.writeEdited = anyEdited && online() && aboveBasic() && !m_commands.stopTransfer &&
                             !m_link->engine()->chainRunning();
    emit changed();
}

void LinkCommandState::accessLevelChanged() {
    if (!aboveBasic() || !online())
        return;
    m_commands.transmitAll = !m_commands.stopTransfer;
    m_commands.settingsReset = true;
    m_commands.autoSetup = true;
    emit changed();
}
