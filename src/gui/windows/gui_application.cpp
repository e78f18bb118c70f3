#include "gui/windows/gui_application.h"

#include <QGuiApplication>

namespace GuiApplication {

void setUp() {
    QCoreApplication::setApplicationName(QStringLiteral("Torvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Torvane"));
    // Ties the windows to the installed menu entry (torvane.desktop), for the icon on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("torvane"));
}

} // namespace GuiApplication
