#include "settings_store.h"

#include <QSettings>

namespace {
QString overrideFile;
} // namespace

namespace SettingsStore {

std::unique_ptr<QSettings> open() {
    if (!overrideFile.isEmpty())
        return std::make_unique<QSettings>(overrideFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Torvane"), QStringLiteral("Torvane"));
}

void setFile(const QString& path) {
    overrideFile = path;
}

QString file() {
    return overrideFile.isEmpty() ? open()->fileName() : overrideFile;
}

} // namespace SettingsStore
