#pragma once

#include "live/status_look.h"

#include <QPixmap>

// The status lamps, drawn: a round lamp in its colour, bright with a highlight when on,
// dull when off.
namespace LampPicture {

QPixmap pixmap(StatusLamp lamp, int size = 14);

} // namespace LampPicture
