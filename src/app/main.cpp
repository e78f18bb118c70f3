// The command line: the version, the access passwords, the compare of two files and the drive
// commands, all without a display and beside a running window; without a command, the
// program with the windows. This program links no part of Qt's GUI, so a script does not wait
// for it to load.
#include "app/app_info.h"
#include "app/compare_command.h"
#include "app/console_progress.h"
#include "app/drive_command.h"
#include "app/password_command.h"
#include "app/window_program.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Which build is on the machine: answered before anything else.
    if (arguments == QStringList{QStringLiteral("--version")}) {
        std::printf("%s\n", AppInfo::versionLine().toLocal8Bit().constData());
        return 0;
    }

    QCoreApplication app(argc, argv);

    // An installation sets the access passwords from a shell; no window is involved.
    if (PasswordCommand::isPasswordCommand(arguments)) {
        QTextStream in(stdin);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return PasswordCommand::run(arguments, in, out, err);
    }

    // A scripted compare shows no window and may run beside the program: no lock is taken.
    // It works on the parameter models alone.
    if (CompareCommand::isCompareCommand(arguments)) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return CompareCommand::run(arguments, out, err);
    }

    // backup, restore, compare and scan talk to drives from scripts, as the compare above.
    if (DriveCommand::isDriveCommand(arguments)) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return DriveCommand::run(arguments, out, err, ConsoleProgress::stderrIsTerminal());
    }

    return WindowProgram::run(argc, argv);
}
