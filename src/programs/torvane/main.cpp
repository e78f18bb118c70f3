// The command line: the version, the access passwords, the compare of two files and the drive
// commands, all without a display and beside a running window; without a command, the
// program with the windows. This program links no part of Qt's GUI, so a script does not wait
// for it to load.
#include "cli/compare_command.h"
#include "cli/console_progress.h"
#include "cli/drive_command.h"
#include "cli/password_command.h"
#include "cli/window_program.h"
#include "core/app_info.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

// A script reads stdout: rows that did not get there (a full disk, a reader that went away)
// are a failure, told on stderr, never a success.
int finishStdout(QTextStream& out, QTextStream& err, int code) {
    errno = 0;
    out.flush();
    const bool failed =
        out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (!failed)
        return code;
    const QString why = errno ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
    err << QStringLiteral("torvane: вывод в stdout не записан") << (why.isEmpty() ? "" : ": ")
        << why << '.' << Qt::endl;
    return 2;
}

// A closed pipe is a write error to report, not a signal that ends the process unheard. Only
// for the commands: the window program keeps the usual disposition.
void ignoreBrokenPipe() {
#ifdef Q_OS_UNIX
    std::signal(SIGPIPE, SIG_IGN);
    // The same for a file over the size limit: the write fails and the command says so.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Which build is on the machine: answered before anything else.
    if (arguments == QStringList{QStringLiteral("--version")}) {
        ignoreBrokenPipe();
        std::printf("%s\n", AppInfo::versionLine().toLocal8Bit().constData());
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fprintf(stderr, "torvane: %s\n", std::strerror(errno));
            return 2;
        }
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
        ignoreBrokenPipe();
        return finishStdout(out, err, CompareCommand::run(arguments, out, err));
    }

    // backup, restore, compare and scan talk to drives from scripts, as the compare above.
    if (DriveCommand::isDriveCommand(arguments)) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        ignoreBrokenPipe();
        return finishStdout(
            out, err, DriveCommand::run(arguments, out, err, ConsoleProgress::stderrIsTerminal()));
    }

    return WindowProgram::run(argc, argv);
}
