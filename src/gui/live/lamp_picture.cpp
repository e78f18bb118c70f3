#include "lamp_picture.h"

#include <QPainter>
#include <QSvgRenderer>

// A static library registers its resources itself.
static void registerLampResources() {
    Q_INIT_RESOURCE(lamps);
}

namespace {

struct LampFile {
    StatusLamp lamp;
    const char* resource;
};
const LampFile lampFiles[] = {
    {StatusLamp::GreenOff, ":/lamps/green_off.svg"},
    {StatusLamp::GreenOn, ":/lamps/green_on.svg"},
    {StatusLamp::RedOff, ":/lamps/red_off.svg"},
    {StatusLamp::RedOn, ":/lamps/red_on.svg"},
    {StatusLamp::YellowOff, ":/lamps/yellow_off.svg"},
    {StatusLamp::YellowOn, ":/lamps/yellow_on.svg"},
};

} // namespace

namespace LampPicture {

QPixmap pixmap(StatusLamp lamp, int size) {
    static const bool registered = (registerLampResources(), true);
    Q_UNUSED(registered);
    const char* resource = lampFiles[0].resource;
    for (const LampFile& file : lampFiles) {
        if (file.lamp == lamp)
            resource = file.resource;
    }
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(QString::fromLatin1(resource));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return picture;
}

} // namespace LampPicture
