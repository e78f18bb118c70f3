#pragma once

#include "core/access_level.h"
#include "core/schema_types.h"
#include "link/line_options.h"
#include "live/schema_workspace.h"

#include <QString>
#include <memory>

class ConsoleMessages;
class ConsoleProgress;
class QTextStream;

// One schema on one drive for a command without a window: the workspace a schema window
// loads (document, register map, editor, link, transfers), without its live operations, and
// the window's commands run to their end one after the other. Progress and messages go to
// stderr; every failure has been reported when a call returns false.
class DriveSession {
public:
    DriveSession(const LineOptions& line, QTextStream& err, bool terminal);
    ~DriveSession();
    DriveSession(const DriveSession&) = delete;
    DriveSession& operator=(const DriveSession&) = delete;

    // A schema file as "Открыть" opens it, or the type's template as "Создать схему" makes a
    // new schema of the power size; with the program's register map when it has been read
    // already.
    bool openFile(const QString& path);
    bool openNew(SchemaType type, int powerSize, const RegisterMap* registerMap = nullptr);

    // "Соединиться с ПЧ": true once the drive is identified as the schema's type and size.
    // Given the identification the drive gave a moment ago on the same open line, it is
    // judged from that instead of being read again.
    bool connect(const QString& identification = QString());
    // "Параметры ПЧ в схему", into the schema.
    bool receiveAll();
    // What "Сравнить с ПЧ" reads, into a copy of the schema; null unless complete.
    std::unique_ptr<SchemaDocument> readDrive();
    // "Параметры схемы в ПЧ" at the level given. False when the level does not allow it or
    // the transfer failed or was interrupted; then which sections were written and which not
    // has been reported. Values it left out are reported as the window reports them.
    bool transmitAll(AccessLevel level);
    // The values the last transmitAll() refused to send (outside their limits or lists).
    QStringList refusedValues() const;

    // Ctrl+C or SIGTERM came: the transfer on the line was ended after its request.
    bool interrupted() const;
    // "Команда прервана ...", once.
    void reportInterrupted();

    SchemaWorkspace& workspace() { return m_workspace; }
    ConsoleMessages& messages() { return *m_messages; }
    // A message of the command's own.
    void report(const QString& text);

    // The text "Параметры схемы в ПЧ" needs and the level lacks.
    static QString levelTooLowText();

private:
    bool load(const SchemaWorkspace::LoadRequest& request);
    // Runs the event loop until done() holds or the link drops; false when it dropped.
    bool waitFor(const std::function<bool()>& done);
    // Reads the drive's status line once (whether it runs); false, reported, when it could not.
    bool readStatusLine();
    // Which sections of a transmit that did not end were written, and which not.
    void reportTransmitEnd();

    LineOptions m_line;
    std::unique_ptr<ConsoleProgress> m_progress;
    std::unique_ptr<ConsoleMessages> m_messages;
    SchemaWorkspace m_workspace;
    bool m_interruptReported = false;
    QStringList m_refused; // by the last transmitAll()
};
