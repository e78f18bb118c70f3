#pragma once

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

} // namespace AppInfo
