#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString overrideFolder;

QString withSeparator(QString folder) {
    folder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

QString ownSysFolder() {
    return ProgramFolder::path() + QStringLiteral("SysFiles");
}

QString installPrefix() {
    return QDir::cleanPath(ProgramFolder::path() + QStringLiteral(".."));
}

QString installedSysFolder() {
    return installPrefix() + QStringLiteral("/share/torvane/SysFiles");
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

Layout layout() {
    // A folder without system files at all stays a program folder, so that what is missing is
    // reported where it was looked for.
    if (QFileInfo(ownSysFolder()).isDir() || !QFileInfo(installedSysFolder()).isDir())
        return Layout::ProgramFolder;
    return Layout::Installed;
}

QString sysFolder() {
    return withSeparator(layout() == Layout::Installed ? installedSysFolder() : ownSysFolder());
}

QString sysFile(const QString& fileName) {
    return sysFolder() + fileName;
}

QString dataFolder() {
    if (layout() == Layout::ProgramFolder)
        return path() + QStringLiteral("DataFiles") + QDir::separator();
    // The documents folder is where a user looks for own files and the file dialogs start; the
    // hidden data folders are not.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    const QString folder = documents + QStringLiteral("/Torvane");
    QDir().mkpath(folder);
    return withSeparator(folder);
}

QString dataFile(const QString& fileName) {
    return dataFolder() + fileName;
}

QString installationFolder() {
    if (layout() == Layout::ProgramFolder)
        return path();
    const QString prefix = installPrefix();
    if (prefix == QLatin1String("/usr"))
        return withSeparator(QStringLiteral("/etc/torvane"));
    return withSeparator(prefix + QStringLiteral("/etc/torvane"));
}

} // namespace ProgramFolder
