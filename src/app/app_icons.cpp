#include "app_icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace {

using Picture = AppIcons::Picture;

// Every picture is drawn on a 32 x 32 grid and scaled to the requested size.
void drawPage(QPainter& p) {
    QPainterPath page;
    page.moveTo(7, 3);
    page.lineTo(20, 3);
    page.lineTo(26, 9);
    page.lineTo(26, 29);
    page.lineTo(7, 29);
    page.closeSubpath();
    p.setPen(QPen(QColor(70, 90, 120), 1.4));
    p.setBrush(QColor(250, 252, 255));
    p.drawPath(page);
    p.setBrush(QColor(205, 220, 240));
    QPainterPath fold;
    fold.moveTo(20, 3);
    fold.lineTo(20, 9);
    fold.lineTo(26, 9);
    fold.closeSubpath();
    p.drawPath(fold);
    p.setPen(QPen(QColor(150, 170, 200), 1.2));
    for (int y = 14; y <= 24; y += 4)
        p.drawLine(11, y, 22, y);
}

void drawNew(QPainter& p) {
    drawPage(p);
    // A spark in the corner marks "new".
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 180, 20));
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double a = i * M_PI / 5 - M_PI / 2;
        const double r = (i % 2) ? 3.0 : 7.0;
        const QPointF pt(24 + r * std::cos(a), 8 + r * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.drawPath(star);
}

void drawOpen(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 20), 1.4));
    p.setBrush(QColor(240, 200, 90));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(11, 8);
    back.lineTo(14, 11);
    back.lineTo(26, 11);
    back.lineTo(26, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.drawPath(back);
    QLinearGradient g(0, 14, 0, 26);
    g.setColorAt(0, QColor(255, 228, 140));
    g.setColorAt(1, QColor(240, 190, 70));
    p.setBrush(g);
    QPainterPath front;
    front.moveTo(7, 15);
    front.lineTo(30, 15);
    front.lineTo(26, 26);
    front.lineTo(3, 26);
    front.closeSubpath();
    p.drawPath(front);
}

void drawSave(QPainter& p) {
    p.setPen(QPen(QColor(30, 50, 100), 1.4));
    p.setBrush(QColor(60, 100, 180));
    QPainterPath body;
    body.moveTo(4, 4);
    body.lineTo(24, 4);
    body.lineTo(28, 8);
    body.lineTo(28, 28);
    body.lineTo(4, 28);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(QRectF(8, 4, 14, 9));
    p.setBrush(QColor(60, 100, 180));
    p.drawRect(QRectF(17, 5.5, 3, 6));
    p.setBrush(QColor(230, 236, 245));
    p.drawRect(QRectF(8, 17, 16, 11));
}

void drawAccess(QPainter& p) {
    p.setPen(QPen(QColor(120, 90, 10), 1.6));
    p.setBrush(QColor(245, 200, 60));
    p.drawEllipse(QRectF(3, 6, 13, 13));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(7, 10, 5, 5));
    p.setBrush(QColor(245, 200, 60));
    QPainterPath shaft;
    shaft.moveTo(15, 11);
    shaft.lineTo(29, 11);
    shaft.lineTo(29, 15);
    shaft.lineTo(27, 15);
    shaft.lineTo(27, 20);
    shaft.lineTo(24, 20);
    shaft.lineTo(24, 15);
    shaft.lineTo(22, 15);
    shaft.lineTo(22, 18);
    shaft.lineTo(19, 18);
    shaft.lineTo(19, 15);
    shaft.lineTo(15, 15);
    shaft.closeSubpath();
    p.drawPath(shaft);
}

void drawConnection(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1.4));
    // Two plug halves about to meet.
    p.setBrush(QColor(90, 90, 100));
    p.drawRoundedRect(QRectF(3, 11, 10, 10), 2, 2);
    p.drawRoundedRect(QRectF(19, 11, 10, 10), 2, 2);
    p.setBrush(QColor(230, 190, 60));
    p.drawRect(QRectF(13, 13, 4, 2));
    p.drawRect(QRectF(13, 17, 4, 2));
    p.setPen(QPen(QColor(40, 120, 200), 2.2));
    p.drawLine(QPointF(0.5, 16), QPointF(3, 16));
    p.drawLine(QPointF(29, 16), QPointF(31.5, 16));
}

void drawOscilloscope(QPainter& p) {
    p.setPen(QPen(QColor(50, 60, 70), 1.4));
    p.setBrush(QColor(30, 40, 45));
    p.drawRoundedRect(QRectF(2, 5, 28, 22), 3, 3);
    p.setPen(QPen(QColor(70, 100, 90), 0.8));
    for (int x = 9; x < 30; x += 7)
        p.drawLine(x, 7, x, 25);
    p.drawLine(4, 16, 28, 16);
    QPainterPath wave;
    for (int i = 0; i <= 48; ++i) {
        const double x = 4 + i * 0.5;
        const double y = 16 - 7 * std::sin(i * M_PI / 12);
        i ? wave.lineTo(x, y) : wave.moveTo(x, y);
    }
    p.setPen(QPen(QColor(90, 255, 120), 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

void drawFirmware(QPainter& p) {
    p.setPen(QPen(QColor(160, 160, 160), 1.6));
    for (int i = 0; i < 4; ++i) {
        const int y = 9 + i * 5;
        p.drawLine(3, y, 8, y);
        p.drawLine(24, y, 29, y);
    }
    p.setPen(QPen(QColor(20, 20, 20), 1.2));
    p.setBrush(QColor(55, 58, 65));
    p.drawRoundedRect(QRectF(8, 5, 16, 22), 2, 2);
    // Arrow into the chip: loading.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 210, 90));
    QPainterPath arrow;
    arrow.moveTo(14, 9);
    arrow.lineTo(18, 9);
    arrow.lineTo(18, 16);
    arrow.lineTo(21, 16);
    arrow.lineTo(16, 22);
    arrow.lineTo(11, 16);
    arrow.lineTo(14, 16);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void drawProgram(QPainter& p) {
    // A drive cabinet with a motor sign: the program's own picture.
    QLinearGradient g(0, 2, 0, 30);
    g.setColorAt(0, QColor(70, 130, 200));
    g.setColorAt(1, QColor(25, 70, 140));
    p.setPen(QPen(QColor(20, 40, 80), 1.2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(8, 8, 16, 16));
    QFont f;
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(8, 8, 16, 16), Qt::AlignCenter, QStringLiteral("M"));
}

void drawSchema(QPainter& p) {
    drawPage(p);
    p.setPen(QPen(QColor(40, 110, 190), 1.6));
    p.setBrush(QColor(200, 225, 250));
    p.drawRect(QRectF(10, 12, 6, 5));
    p.drawRect(QRectF(10, 21, 6, 5));
    p.drawLine(QPointF(16, 14.5), QPointF(21, 14.5));
    p.drawLine(QPointF(21, 14.5), QPointF(21, 23.5));
    p.drawLine(QPointF(21, 23.5), QPointF(16, 23.5));
}

void draw(QPainter& p, Picture picture) {
    switch (picture) {
    case Picture::New:
        return drawNew(p);
    case Picture::Open:
        return drawOpen(p);
    case Picture::Save:
        return drawSave(p);
    case Picture::Access:
        return drawAccess(p);
    case Picture::Connection:
        return drawConnection(p);
    case Picture::Oscilloscope:
        return drawOscilloscope(p);
    case Picture::Firmware:
        return drawFirmware(p);
    case Picture::Program:
        return drawProgram(p);
    case Picture::Schema:
        return drawSchema(p);
    }
}

QPixmap render(Picture picture, int size, bool disabled) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    if (disabled)
        p.setOpacity(0.35);
    draw(p, picture);
    return pm;
}

} // namespace

namespace AppIcons {

QIcon icon(Picture picture) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        icon.addPixmap(render(picture, size, false), QIcon::Normal);
        icon.addPixmap(render(picture, size, true), QIcon::Disabled);
    }
    return icon;
}

} // namespace AppIcons
