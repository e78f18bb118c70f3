#pragma once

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

} // namespace AppInfo
