#include "link/link_command_state.h"

#include "link/request_engine.h"
#include "link/section_transfer.h"

LinkCommandState::LinkCommandState(DriveLink* link, SectionTransfer* transfer, QObject* parent)
    : QObject(parent), m_link(link) {
    RequestEngine* engine = link->engine();
    m_facts.link = link->state();
    m_facts.accessLevel = engine->accessLevel();
    m_facts.chainRunning = engine->chainRunning();
    m_facts.stopAsked = engine->stopRequested();
    m_commands = enabledCommands(m_facts);

    connect(link, &DriveLink::stateChanged, this, [this] {
        m_facts.link = m_link->state();
        recompute();
    });
    connect(link, &DriveLink::accessLevelChanged, this, [this] {
        m_facts.accessLevel = m_link->engine()->accessLevel();
        recompute();
    });
    // A refusal ends a running chain before it is announced; the transfers are free again.
    connect(engine, &RequestEngine::requestRefused, this, &LinkCommandState::chainChanged);
    if (transfer) {
        connect(transfer, &SectionTransfer::bulkCommandStarted, this,
                &LinkCommandState::chainChanged);
        connect(transfer, &SectionTransfer::stopRequested, this, &LinkCommandState::chainChanged);
        connect(transfer, &SectionTransfer::finished, this, &LinkCommandState::chainChanged);
    }
}

void LinkCommandState::setAnyEdited(bool anyEdited) {
    m_facts.anyEdited = anyEdited;
    recompute();
}

void LinkCommandState::chainChanged() {
    const RequestEngine* engine = m_link->engine();
    m_facts.chainRunning = engine->chainRunning();
    m_facts.stopAsked = engine->stopRequested();
    recompute();
}

void LinkCommandState::recompute() {
    const LinkCommands commands = enabledCommands(m_facts);
    if (commands == m_commands)
        return;
    m_commands = commands;
    emit changed();
}
