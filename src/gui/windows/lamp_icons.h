#pragma once

#include <QPixmap>

// The six lamp pictures of the link indicators.
enum class Lamp { GreenOff, GreenOn, YellowOff, YellowOn, RedOff, RedOn };

namespace LampIcons {

QPixmap pixmap(Lamp lamp, int size = 14);
// "GreenOff", "RedOn", ...
const char* name(Lamp lamp);

} // namespace LampIcons
