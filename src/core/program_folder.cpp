#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString overrideFolder;

QString withSeparator(QString folder) {
    folder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}
} // namespace

namespace ProgramFolder {

QString path() {
    if (!overrideFolder.isEmpty())
        return withSeparator(overrideFolder);
    return withSeparator(QCoreApplication::applicationDirPath());
}

void setOverride(const QString& folder) {
    overrideFolder = folder;
}

QString sysFile(const QString& fileName) {
    return path() + QStringLiteral("SysFiles") + QDir::separator() + fileName;
}

QString dataFolder() {
    return path() + QStringLiteral("DataFiles") + QDir::separator();
}

QString dataFile(const QString& fileName) {
    return dataFolder() + fileName;
}

} // namespace ProgramFolder
