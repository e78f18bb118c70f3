#include "core/app_info.h"

#include "core/build_version.h"

namespace AppInfo {

QString version() {
    return QStringLiteral(TORVANE_VERSION);
}

QString buildDescription() {
    return QStringLiteral(TORVANE_BUILD_DESCRIPTION);
}

QString versionLine() {
    const QString description = buildDescription();
    if (description.isEmpty())
        return title();
    return title() + QStringLiteral(" (") + description + QLatin1Char(')');
}

} // namespace AppInfo
