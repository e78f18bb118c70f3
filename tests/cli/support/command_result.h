#pragma once

#include <QString>
#include <QStringList>

// What a command of the program run in this process gave: its exit code, standard output and
// error.
struct CommandResult {
    int code = -1;
    QString out;
    QString err;
};
// "torvane --compare …".
CommandResult runCompare(const QStringList& arguments);
// "torvane backup|restore|compare|scan …", without a password prompt.
CommandResult runDriveCommand(const QStringList& arguments);
