#pragma once

#include "live/status_look.h"

#include <QPixmap>

// The lamp pictures of the status panel and the link indicators: round lamps in their colour,
// bright with a highlight when on, dull when off; SVG resources rendered at the size asked.
namespace LampPicture {

QPixmap pixmap(StatusLamp lamp, int size = 14);

} // namespace LampPicture
