#pragma once

#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/drive_link.h"
#include "link/link_command_state.h"
#include "link/section_transfer.h"
#include "schema/schema_editor.h"
#include "support/drive_sim_process.h"

#include <functional>
#include <memory>

// One schema window's worth of link: a delivered template as the document, its trees, the
// drive link, the section transfers and the state of the link commands, against
// torvane-drivesim on a pseudo-terminal.
class SchemaLink {
public:
    // type 1..4, size one-based; the simulator is of simType/simSize (the schema's by default).
    bool setUp(int type, int size, QString* error, const QString& simType = QString(),
               int simSize = 0, const QStringList& simExtra = {});
    // Connects and waits until the link is online (true) or dropped (false).
    bool connectAndWait(int timeoutMs = 5000);
    // Runs a section command and waits for its end.
    bool runTransfer(const std::function<void()>& start, int timeoutMs = 60000);

    SchemaDocument doc;
    RegisterMap map;
    std::unique_ptr<SchemaEditor> editor;
    std::unique_ptr<DriveLink> link;
    std::unique_ptr<SectionTransfer> transfer;
    std::unique_ptr<LinkCommandState> commands;
    std::unique_ptr<DriveSimProcess> sim;
    int type = 0;
};

// Processes events until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
