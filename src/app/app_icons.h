#pragma once

#include <QIcon>

// Toolbar and window pictures, drawn in code so the program needs no image files.
namespace AppIcons {

enum class Picture { New, Open, Save, Access, Connection, Oscilloscope, Firmware, Program, Schema };

QIcon icon(Picture picture);

} // namespace AppIcons
