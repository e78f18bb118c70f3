#pragma once

#include "gui/live/live_monitors.h"
#include "live/cyclogram.h"
#include "live/procedures.h"
#include "live/schema_workspace.h"
#include "support/schema_link.h"

// Made before the SchemaLink that refers to its document and map.
struct WorkspaceHolder {
    SchemaWorkspace workspace;
};

// A SchemaLink whose schema SchemaWorkspace loads, exactly as a window loads it, with the
// window's live operations (monitoring, status line, cyclogram, procedures) on its link. The
// parts point into the workspace, so the tests run on its wiring.
class WorkspaceLink : private WorkspaceHolder, public SchemaLink {
public:
    WorkspaceLink();
    ~WorkspaceLink() override;
    WorkspaceLink(const WorkspaceLink&) = delete;
    WorkspaceLink& operator=(const WorkspaceLink&) = delete;

    using WorkspaceHolder::workspace;
    // The live operations; null before setUp and after tearDown.
    LiveMonitors* live = nullptr;
    Cyclogram* cyclogram = nullptr;
    CommissioningProcedures* procedures = nullptr;

protected:
    bool loadSchema(SchemaType schemaType, int size, QString* error) override;
    void releaseParts() override;
};
