#pragma once

#include <QString>

class QSettings;
class QWidget;

// "Прошивка ПО": starts the chip maker's flash programmer, a separate program, without
// arguments and without a shell. Its path is the setting "FlasherPath"; when nothing is there,
// the user is asked for it.
namespace FlasherLauncher {

// The default of "FlasherPath" (no file: the first use asks).
QString defaultPath();

// Runs the command; returns the path it tried to start (stored in the settings either way).
// Nothing is reported when the start fails.
QString launch(QWidget* parent, QSettings& settings);

// The file filters offered when asking: only files named like the programmer.
QStringList fileFilters();

} // namespace FlasherLauncher
