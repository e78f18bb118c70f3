#include "file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QtFileDialogs qtDialogs;
FileDialogs* installed = nullptr;

QString run(QWidget* parent, const FileDialogs::Request& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.caption, request.folder);
    dialog.setAcceptMode(mode);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    // The save dialog offers no read-only choice; Qt's has none to hide.
    if (request.executablesOnly)
        dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

FileDialogs& FileDialogs::instance() {
    return installed ? *installed : qtDialogs;
}

void FileDialogs::install(FileDialogs* dialogs) {
    installed = dialogs;
}

QString QtFileDialogs::openFile(QWidget* parent, const Request& request) {
    return run(parent, request, QFileDialog::AcceptOpen);
}

QString QtFileDialogs::saveFile(QWidget* parent, const Request& request) {
    return run(parent, request, QFileDialog::AcceptSave);
}
