#pragma once

#include <QString>
#include <memory>

class QSettings;

// The per-user settings store (the registry on Windows, a per-user file elsewhere). Every
// window that keeps settings opens it here, so that tests can point the whole program at a
// file of their own.
namespace SettingsStore {

std::unique_ptr<QSettings> open();
// Uses an INI file at this path instead of the user's store; empty restores the default.
void setFile(const QString& path);
QString file();

} // namespace SettingsStore
