// Program start: one copy per user, Qt's own texts in Russian, the main window fitted to the
// screen, then the message loop.
#include "app/app_info.h"
#include "app/compare_command.h"
#include "app/console_progress.h"
#include "app/drive_command.h"
#include "app/main_window.h"
#include "app/message_box_sink.h"
#include "app/password_command.h"
#include "app/qt_translations.h"
#include "app/single_instance.h"
#include "core/message_sink.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Which build is on the machine: answered before anything else, without a display.
    if (arguments == QStringList{QStringLiteral("--version")}) {
        std::printf("%s\n", AppInfo::versionLine().toLocal8Bit().constData());
        return 0;
    }

    // An installation sets the access passwords from a shell; no window is involved.
    if (PasswordCommand::isPasswordCommand(arguments)) {
        QCoreApplication app(argc, argv);
        QTextStream in(stdin);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return PasswordCommand::run(arguments, in, out, err);
    }

    // A scripted compare shows no window and may run beside the program: no lock is taken.
    // It works on the parameter models alone, so it needs neither a display nor a platform.
    if (CompareCommand::isCompareCommand(arguments)) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return CompareCommand::run(arguments, out, err);
    }

    // backup, restore, compare and scan talk to drives from scripts, beside an open window
    // and without a display, as the compare above.
    if (DriveCommand::isDriveCommand(arguments)) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return DriveCommand::run(arguments, out, err, ConsoleProgress::stderrIsTerminal());
    }

    // A second copy ends before it creates any window.
    SingleInstance instance(AppInfo::instanceLockName());
    if (!instance.acquire()) {
        std::fprintf(stderr, "Torvane is already running.\n");
        return 1;
    }

    QApplication app(argc, argv);
    AppInfo::setUpApplication();
    // Qt's dialogs speak the program's language when the system has Qt's translation.
    QtTranslations::install();

    MessageBoxSink sink;
    MessageSink::install(&sink);

    int result = 0;
    {
        MainWindow mainWindow;
        mainWindow.showOnScreen();
        result = app.exec();
    }
    MessageSink::install(nullptr);
    return result;
}
