#include "lamp_picture.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

struct LampColours {
    StatusLamp lamp;
    QRgb centre;
    QRgb rim;
};
const LampColours colours[] = {
    {StatusLamp::GreenOff, qRgb(0x6f, 0x8f, 0x6f), qRgb(0x3a, 0x4f, 0x3a)},
    {StatusLamp::GreenOn, qRgb(0xb8, 0xff, 0xa8), qRgb(0x1c, 0xa0, 0x1c)},
    {StatusLamp::RedOff, qRgb(0x9a, 0x6a, 0x6a), qRgb(0x55, 0x33, 0x33)},
    {StatusLamp::RedOn, qRgb(0xff, 0xb0, 0xa0), qRgb(0xd0, 0x10, 0x10)},
    {StatusLamp::YellowOff, qRgb(0x9e, 0x96, 0x6a), qRgb(0x58, 0x52, 0x30)},
    {StatusLamp::YellowOn, qRgb(0xff, 0xff, 0xb0), qRgb(0xe0, 0xb8, 0x00)},
};

bool isOn(StatusLamp lamp) {
    return lamp == StatusLamp::GreenOn || lamp == StatusLamp::RedOn || lamp == StatusLamp::YellowOn;
}

} // namespace

namespace LampPicture {

QPixmap pixmap(StatusLamp lamp, int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    const LampColours* c = &colours[0];
    for (const LampColours& candidate : colours) {
        if (candidate.lamp == lamp)
            c = &candidate;
    }
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(1, 1, size - 2, size - 2);
    // The light falls from the upper left, so the lamp looks like a lens.
    QRadialGradient gradient(body.center(), body.width() / 2,
                             body.topLeft() + QPointF(body.width() * 0.35, body.height() * 0.35));
    gradient.setColorAt(0, isOn(lamp) ? Qt::white : QColor(c->centre).lighter(120));
    gradient.setColorAt(0.35, QColor(c->centre));
    gradient.setColorAt(1, QColor(c->rim));
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    painter.drawEllipse(body);
    return picture;
}

} // namespace LampPicture
