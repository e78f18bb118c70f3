#include "lamp_icons.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

struct LampLook {
    Lamp lamp;
    const char* name;
    QRgb light; // centre of the glass
    QRgb dark;  // rim
};

const LampLook looks[] = {
    {Lamp::GreenOff, "GreenOff", qRgb(96, 128, 96), qRgb(38, 64, 38)},
    {Lamp::GreenOn, "GreenOn", qRgb(170, 255, 150), qRgb(20, 150, 20)},
    {Lamp::YellowOff, "YellowOff", qRgb(140, 132, 90), qRgb(80, 72, 30)},
    {Lamp::YellowOn, "YellowOn", qRgb(255, 250, 160), qRgb(220, 170, 0)},
    {Lamp::RedOff, "RedOff", qRgb(140, 90, 90), qRgb(80, 30, 30)},
    {Lamp::RedOn, "RedOn", qRgb(255, 170, 160), qRgb(210, 20, 20)},
};

const LampLook& lookOf(Lamp lamp) {
    for (const LampLook& l : looks) {
        if (l.lamp == lamp)
            return l;
    }
    return looks[0];
}

} // namespace

namespace LampIcons {

QPixmap pixmap(Lamp lamp, int size) {
    const LampLook& look = lookOf(lamp);
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, size - 2, size - 2);
    QRadialGradient glass(r.center() - QPointF(size / 6.0, size / 6.0), size / 1.6);
    glass.setColorAt(0.0, QColor(look.light));
    glass.setColorAt(1.0, QColor(look.dark));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(glass);
    p.drawEllipse(r);
    // A small highlight makes the lamp read as glass.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QRectF(size * 0.28, size * 0.2, size * 0.3, size * 0.22));
    return pm;
}

const char* name(Lamp lamp) {
    return lookOf(lamp).name;
}

} // namespace LampIcons
