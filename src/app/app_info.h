#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

// Names the program shows about itself.
namespace AppInfo {

// The project version (major.minor), the one place the program's version comes from.
QString version();
// The git description of the sources the program was built from; empty for a build without git.
QString buildDescription();
// The title with the build it is, for --version: the title, then the git description in
// brackets when there is one.
QString versionLine();

inline QString title() {
    return QStringLiteral("Torvane ") + version();
}
// Name of the per-user single-instance lock.
inline QString instanceLockName() {
    return QStringLiteral("Torvane2");
}
inline QString makerName() {
    return QStringLiteral("Torvane Drive Systems");
}
inline QString makerWebAddress() {
    return QStringLiteral("https://torvane.example.org");
}

// The names Qt keeps for the program. It is given no display name on purpose: Qt would append
// one to the caption of every window ("Авторизация — " and the title), and the main window's
// caption is the title already.
inline void setUpApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Torvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Torvane"));
    // Ties the windows to the installed menu entry (torvane.desktop), for the icon on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("torvane"));
}

} // namespace AppInfo
