#pragma once

#include "link/drive_link.h"
#include "link/link_commands.h"

#include <QObject>

class SchemaEditor;
class SectionTransfer;

// Which link commands of one schema window may be used now. It follows what happens on the
// link (connecting, identified, dropped), to the bulk transfers (started, Stop pressed,
// ended), to the edited marks and to the access level; the window's actions and the control
// panel show it. The link, the request engine and the transfers only report what happened.
class LinkCommandState : public QObject {
    Q_OBJECT
public:
    LinkCommandState(DriveLink* link, SectionTransfer* transfer, QObject* parent = nullptr);

    const LinkCommands& enabled() const { return m_commands; }
    // "Записать изменения в ПЧ" follows the edited marks of this editor's trees.
    void followEditedMarks(SchemaEditor* editor);

signals:
    void changed();

private:
    void linkStateChanged();
    void transferStarted();
    // A transfer ended, or everything running was dropped after the drive refused a request:
    // what can be transferred is offered again.
    void transferEnded();
    void stopPressed();
    void editedRowsChanged(bool anyEdited);
    // Above the basic level a connected window may transmit and start the procedures.
    void accessLevelChanged();
    bool online() const;
    bool aboveBasic() const;

    DriveLink* m_link;
    LinkCommands m_commands;
    DriveLink::State m_linkState;
};
