#pragma once

#include "link/drive_link.h"
#include "link/link_commands.h"

#include <QObject>

class SchemaEditor;
class SectionTransfer;

// Which link commands of one schema window may be used now. It keeps the facts they depend
// on, each taken from its owner when the owner says it changed (the link's state and access
// level, the engine's chain and stop request, the editor's edited marks), and computes the
// commands from the facts alone; the window's actions and the control panel show them.
class LinkCommandState : public QObject {
    Q_OBJECT
public:
    LinkCommandState(DriveLink* link, SectionTransfer* transfer, QObject* parent = nullptr);

    const LinkCommands& enabled() const { return m_commands; }
    // "Записать изменения в ПЧ" follows the edited marks of this editor's trees.
    void followEditedMarks(SchemaEditor* editor);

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
