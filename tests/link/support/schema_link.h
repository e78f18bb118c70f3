#pragma once

#include "core/register_map.h"
#include "core/schema_document.h"
#include "gui/live/live_monitors.h"
#include "link/drive_link.h"
#include "link/link_command_state.h"
#include "link/section_transfer.h"
#include "live/cyclogram.h"
#include "live/procedures.h"
#include "live/schema_workspace.h"
#include "params/schema_editor.h"
#include "support/drive_sim_process.h"

#include <functional>
#include <memory>

// One schema window's worth of link without the window: a new schema made from the delivered
// template by SchemaWorkspace, exactly as a window loads it, against torvane-drivesim on a
// pseudo-terminal. The members point into the workspace, so the tests run on its wiring.
class SchemaLink {
public:
    // type 1..4, size one-based; the simulator is of simType/simSize (the schema's by default).
    // False with *error when the workspace refuses the schema or the simulator does not start.
    bool setUp(SchemaType type, int size, QString* error, const QString& simType = QString(),
               int simSize = 0, const QStringList& simExtra = {});
    // The same without a simulator of its own: the link goes to the drive at address `slave`
    // of a line that a simulator started by the test serves behind "Port 1" (several drives
    // on one line, one SchemaLink per window).
    bool setUpOnLine(SchemaType type, int size, int slave, QString* error);
    // Lets go of the workspace's parts and ends the simulator; setUp may then start again.
    void tearDown();
    // Changes this link's connection settings (as the dialog's "Ok" stores them).
    void changeSettings(const std::function<void(ConnectionSettings&)>& change);
    // Connects and waits until the link is online and the line quiet (true) or dropped
    // (false).
    bool connectAndWait(int timeoutMs = 5000);
    // Runs a section command and waits for its end.
    bool runTransfer(const std::function<void()>& start, int timeoutMs = 60000);

    SchemaWorkspace workspace;
    SchemaDocument& doc = workspace.document();
    const RegisterMap& map = workspace.registerMap();
    // The workspace's parts; null before setUp and after tearDown.
    SchemaEditor* editor = nullptr;
    DriveLink* link = nullptr;
    SectionTransfer* transfer = nullptr;
    LinkCommandState* commands = nullptr;
    LiveMonitors* live = nullptr;
    Cyclogram* cyclogram = nullptr;
    CommissioningProcedures* procedures = nullptr;
    std::unique_ptr<DriveSimProcess> sim;
    SchemaType type = SchemaType::Unknown;

private:
    bool loadSchema(SchemaType schemaType, int size, QString* error);
    void useLine(int slave);
};

// Processes events until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
