#pragma once

#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/drive_link.h"
#include "link/link_command_state.h"
#include "link/section_transfer.h"
#include "params/schema_editor.h"
#include "support/drive_sim_process.h"

#include <functional>
#include <memory>

// One schema window's worth of link without the window: a new schema made from the delivered
// template, its editor, drive link, transfers and link commands wired as a schema is wired
// when it opens, against torvane-drivesim on a pseudo-terminal.
class SchemaLink {
public:
    SchemaLink();
    virtual ~SchemaLink();
    SchemaLink(const SchemaLink&) = delete;
    SchemaLink& operator=(const SchemaLink&) = delete;

    // type 1..4, size one-based; the simulator is of simType/simSize (the schema's by default).
    // False with *error when the schema is refused or the simulator does not start.
    bool setUp(SchemaType type, int size, QString* error, const QString& simType = QString(),
               int simSize = 0, const QStringList& simExtra = {});
    // The same without a simulator of its own: the link goes to the drive at address `slave`
    // of a line that a simulator started by the test serves behind "Port 1" (several drives
    // on one line, one SchemaLink per window).
    bool setUpOnLine(SchemaType type, int size, int slave, QString* error);
    // Lets go of the parts and ends the simulator; setUp may then start again.
    void tearDown();
    // Changes this link's connection settings (as the dialog's "Ok" stores them).
    void changeSettings(const std::function<void(ConnectionSettings&)>& change);
    // Connects and waits until the link is online and the line quiet (true) or dropped
    // (false).
    bool connectAndWait(int timeoutMs = 5000);
    // Runs a section command and waits for its end.
    bool runTransfer(const std::function<void()>& start, int timeoutMs = 60000);

private:
    struct Own;
    explicit SchemaLink(std::unique_ptr<Own> own);

public:
    SchemaDocument& doc;
    const RegisterMap& map;
    // Null before setUp and after tearDown.
    SchemaEditor* editor = nullptr;
    DriveLink* link = nullptr;
    SectionTransfer* transfer = nullptr;
    LinkCommandState* commands = nullptr;
    std::unique_ptr<DriveSimProcess> sim;
    SchemaType type = SchemaType::Unknown;

protected:
    // For a link whose document and map another object holds.
    SchemaLink(SchemaDocument& document, const RegisterMap& registerMap);
    // The type's template made into a new schema of that power size, with its parts.
    virtual bool loadSchema(SchemaType schemaType, int size, QString* error);
    // Lets go of the parts, the last made first.
    virtual void releaseParts();

private:
    void useLine(int slave);

    std::unique_ptr<Own> m_own; // null when the document is another's
};

// Processes events until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
