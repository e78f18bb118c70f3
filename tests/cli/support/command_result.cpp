#include "command_result.h"

#include "cli/compare_command.h"
#include "cli/drive_command.h"

#include <QTextStream>

CommandResult runCompare(const QStringList& arguments) {
    CommandResult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = CompareCommand::run(arguments, out, err);
    out.flush();
    err.flush();
    return r;
}

CommandResult runDriveCommand(const QStringList& arguments) {
    CommandResult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = DriveCommand::run(arguments, out, err, false);
    out.flush();
    err.flush();
    return r;
}
