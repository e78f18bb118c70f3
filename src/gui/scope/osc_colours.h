#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

// The colours the oscilloscope offers for its traces, screen, grid and frame: a short list
// named in Russian, each shown with its swatch. Any other colour (a stored "#606060", a
// toolkit name such as "gray" from older settings) is still taken and shown as "#rrggbb".
namespace OscColours {

// The names of the list, in its order.
QStringList names();
// The list's name of a colour, or "#rrggbb" when the list has none for it.
QString text(const QColor& colour);
// A name of the list, a toolkit name or "#rrggbb"; invalid for anything else.
QColor fromText(const QString& text);
// A small square of the colour with a dark border.
QIcon swatch(const QColor& colour);

} // namespace OscColours
