// The program with the windows: one copy per user, Qt's own texts in Russian, the main window
// fitted to the screen, then the message loop. The command line (torvane) starts it when it
// is given no command.
#include "core/app_info.h"
#include "core/message_sink.h"
#include "gui/windows/gui_application.h"
#include "gui/windows/main_window.h"
#include "gui/windows/message_box_sink.h"
#include "gui/windows/qt_translations.h"
#include "gui/windows/single_instance.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // A second copy ends before it creates any window.
    SingleInstance instance(AppInfo::instanceLockName());
    if (!instance.acquire()) {
        std::fprintf(stderr, "Torvane is already running.\n");
        return 1;
    }

    QApplication app(argc, argv);
    GuiApplication::setUp();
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
