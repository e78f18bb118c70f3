#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Toolbar, window and lamp pictures: SVG resources built into the program, so it needs no
// image files beside it.
namespace AppIcons {

enum class Picture { New, Open, Save, Access, Connection, Oscilloscope, Firmware, Program, Schema };

QIcon icon(Picture picture);

// One picture resource (":/icons/...svg") drawn at size x size; an unknown one is transparent.
QPixmap render(const QString& resource, int size, qreal opacity = 1.0);

} // namespace AppIcons
