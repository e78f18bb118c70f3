#include "flasher_launcher.h"

#include "core/program_folder.h"
#include "gui/windows/file_dialogs.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace {
const QString key = QStringLiteral("FlasherPath");
} // namespace

namespace FlasherLauncher {

QString defaultPath() {
    return QStringLiteral("c:\\");
}

QStringList fileFilters() {
#ifdef Q_OS_WIN
    return {QStringLiteral("flash.exe (flash.exe)")};
#else
    // The Linux build of the programmer has no extension.
    return {QStringLiteral("flash.exe, flash (flash.exe flash)")};
#endif
}

QString launch(QWidget* parent, QSettings& settings) {
    QString path = settings.value(key, defaultPath()).toString();
    if (!QFileInfo(path).isFile()) {
        FileDialogs::Request request;
        request.caption = QStringLiteral("Прошивка ПО");
        request.folder = ProgramFolder::path();
        request.filters = fileFilters();
        request.executablesOnly = true;
        const QString chosen = FileDialogs::instance().openFile(parent, request);
        if (!chosen.isEmpty())
            path = chosen;
    }
    // Started directly, never through a shell; the result is not examined.
    QProcess::startDetached(path, {});
    settings.setValue(key, path);
    return path;
}

} // namespace FlasherLauncher
