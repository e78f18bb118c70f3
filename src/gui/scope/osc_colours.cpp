#include "gui/scope/osc_colours.h"

#include <QPainter>
#include <QPixmap>

namespace {

struct NamedColour {
    const char* name;
    QRgb rgb;
};

// The traces' defaults (white, yellow) and the panel's own screen, grid and frame colours
// are in the list, so that a first look shows names.
const NamedColour namedColours[] = {
    {"Белый", 0xffffff},     {"Желтый", 0xffff00},      {"Красный", 0xff0000},
    {"Оранжевый", 0xffa500}, {"Зеленый", 0x00ff00},     {"Темно-зеленый", 0x008000},
    {"Голубой", 0x00ffff},   {"Синий", 0x0000ff},       {"Фиолетовый", 0xff00ff},
    {"Розовый", 0xffc0cb},   {"Коричневый", 0xa52a2a},  {"Светло-серый", 0xc0c0c0},
    {"Серый", 0x808080},     {"Темно-серый", 0x606060}, {"Графитовый", 0x363636},
    {"Черный", 0x000000},
};

} // namespace

namespace OscColours {

QStringList names() {
    QStringList out;
    for (const NamedColour& c : namedColours)
        out << QString::fromUtf8(c.name);
    return out;
}

QString text(const QColor& colour) {
    for (const NamedColour& c : namedColours) {
        if (colour.rgb() == (c.rgb | 0xff000000u) && colour.alpha() == 255)
            return QString::fromUtf8(c.name);
    }
    return colour.name();
}

QColor fromText(const QString& text) {
    const QString wanted = text.trimmed();
    for (const NamedColour& c : namedColours) {
        if (wanted.compare(QString::fromUtf8(c.name), Qt::CaseInsensitive) == 0)
            return QColor(c.rgb);
    }
    return QColor::fromString(wanted);
}

QIcon swatch(const QColor& colour) {
    QPixmap pixmap(14, 14);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

} // namespace OscColours
