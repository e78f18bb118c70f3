#pragma once

#include "link/drive_link.h"
#include "link/link_commands.h"

#include <QObject>

class SectionTransfer;

// Which link commands of one schema window may be used now. It keeps the facts they depend
// on, each taken from its owner when the owner says it changed (the link's state and access
// level, the engine's chain and stop request, whether a row is edited), and computes the
// commands from the facts alone; the window's actions and the control panel show them.
class LinkCommandState : public QObject {
    Q_OBJECT
public:
    LinkCommandState(DriveLink* link, SectionTransfer* transfer, QObject* parent = nullptr);

    const LinkCommands& enabled() const { return m_commands; }
    // Whether any row is marked edited ("Записать изменения в ПЧ" follows it); the owner of
    // the marks says so whenever that changes.
    void setAnyEdited(bool anyEdited);

signals:
    // The enabled commands differ from what they were.
    void changed();

private:
    // A chain started, was asked to stop or ended, or the drive refused a request and
    // everything running was dropped.
    void chainChanged();
    void recompute();

    DriveLink* m_link;
    LinkFacts m_facts;
    LinkCommands m_commands;
};
