#pragma once

#include <QStringList>

class QTextStream;

// The drive commands for scripts, without a window:
//   torvane backup  LINE [--address N] OUT.xml   the drive into a new schema of its type and size
//   torvane restore LINE [--address N] IN.xml    the schema into the drive, then read back
//   torvane compare LINE [--address N] FILE.xml  the drive against a schema file
//   torvane scan    LINE [--from A] [--to B]     the drives that answer on the line
// Rows on stdout (tab-separated, or --json one object a line), messages and progress on
// stderr. They run on a QCoreApplication and take no lock, so they may run beside a window.
namespace DriveCommand {

enum ExitCode { Done = 0, Different = 1, Failure = 2 };

// True when the arguments (without the program name) ask for one of the commands or the help.
bool isDriveCommand(const QStringList& arguments);
// Runs it. terminal: stderr is a terminal (the progress changes in place).
int run(const QStringList& arguments, QTextStream& out, QTextStream& err, bool terminal);

// The help of a command ("backup", ...), or of all of them for an empty name.
QString helpText(const QString& command);

} // namespace DriveCommand
