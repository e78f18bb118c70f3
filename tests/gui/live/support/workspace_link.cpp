#include "workspace_link.h"

#include "core/program_folder.h"
#include "core/schema_types.h"
#include "gui/live/live_operations.h"

WorkspaceLink::WorkspaceLink()
    : SchemaLink(WorkspaceHolder::workspace.document(), WorkspaceHolder::workspace.registerMap()) {}

WorkspaceLink::~WorkspaceLink() {
    tearDown();
}

bool WorkspaceLink::loadSchema(SchemaType schemaType, int size, QString* error) {
    // "Создать схему": the type's template made into a new schema of that power size.
    SchemaWorkspace::LoadRequest request;
    request.path = ProgramFolder::sysFile(SchemaTypes::templateFile(schemaType));
    request.newSchema = true;
    request.newPowerSize = size;
    const SchemaWorkspace::LoadResult loaded = workspace.load(request);
    LiveOperations::start(&workspace);
    editor = workspace.editor();
    link = workspace.link();
    transfer = workspace.transfer();
    commands = workspace.commandState();
    live = LiveOperations::monitors(&workspace);
    cyclogram = LiveOperations::cyclogram(&workspace);
    procedures = LiveOperations::procedures(&workspace);
    if (!loaded.ok) {
        *error = loaded.error.isEmpty() ? QStringLiteral("the workspace refused the schema")
                                        : loaded.error;
        return false;
    }
    return true;
}

void WorkspaceLink::releaseParts() {
    live = nullptr;
    cyclogram = nullptr;
    procedures = nullptr;
    workspace.release();
}
