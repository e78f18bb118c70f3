#include "app_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The pictures live in the program as SVG resources; a static library must register them itself.
static void registerIconResources() {
    Q_INIT_RESOURCE(app_icons);
}

namespace {

using Picture = AppIcons::Picture;

struct PictureFile {
    Picture picture;
    const char* path;
};

const PictureFile pictureFiles[] = {
    {Picture::New, ":/icons/new.svg"},
    {Picture::Open, ":/icons/open.svg"},
    {Picture::Save, ":/icons/save.svg"},
    {Picture::Access, ":/icons/access.svg"},
    {Picture::Connection, ":/icons/connection.svg"},
    {Picture::Oscilloscope, ":/icons/oscilloscope.svg"},
    {Picture::Firmware, ":/icons/firmware.svg"},
    {Picture::Program, ":/icons/program.svg"},
    {Picture::Schema, ":/icons/schema.svg"},
};

QString pathOf(Picture picture) {
    for (const PictureFile& file : pictureFiles) {
        if (file.picture == picture)
            return QString::fromLatin1(file.path);
    }
    return {};
}

} // namespace

namespace AppIcons {

QPixmap render(const QString& resource, int size, qreal opacity) {
    static const bool registered = (registerIconResources(), true);
    Q_UNUSED(registered);
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return pm;
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, size, size));
    }
    if (opacity >= 1.0)
        return pm;
    // The SVG renderer sets the painter's opacity per element, so fading is a second pass.
    QPixmap faded(size, size);
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    p.setOpacity(opacity);
    p.drawPixmap(0, 0, pm);
    return faded;
}

QIcon icon(Picture picture) {
    // A disabled command keeps its picture, faded, rather than Qt's grey conversion.
    constexpr qreal disabledOpacity = 0.35;
    const QString path = pathOf(picture);
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        icon.addPixmap(render(path, size, 1.0), QIcon::Normal);
        icon.addPixmap(render(path, size, disabledOpacity), QIcon::Disabled);
    }
    return icon;
}

} // namespace AppIcons
