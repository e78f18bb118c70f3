#pragma once

#include <QCoreApplication>
#include <QString>

// Names the program shows about itself.
namespace AppInfo {

inline QString title() {
    return QStringLiteral("Torvane 1.1");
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
// one to the caption of every window ("Авторизация — Torvane 1.1"), and the main window's
// caption is the title already.
inline void setUpApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Torvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Torvane"));
}

} // namespace AppInfo
