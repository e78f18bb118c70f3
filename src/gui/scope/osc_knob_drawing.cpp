#include "gui/scope/osc_knob_drawing.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

int nearest(double v) {
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

namespace OscKnobDrawing {

QPointF polarPoint(int x, int y, double angle, double radius) {
    return QPointF(x - radius * std::sin(angle * degree), y - radius * std::cos(angle * degree));
}

QPoint polarPixel(int x, int y, double angle, double radius) {
    const QPointF p = polarPoint(x, y, angle, radius);
    return QPoint(nearest(p.x()), nearest(p.y()));
}

void gradientDisc(QImage& image, int x, int y, int r, const QColor& c1, const QColor& c2,
                  double angle) {
    if (r < 0 || image.isNull())
        return;
    const QPointF start = polarPoint(x, y, angle, r);
    // Unit vector from the start rim point through the centre.
    const double ux = std::sin(angle * degree);
    const double uy = std::cos(angle * degree);
    const int span = 2 * r;
    auto part = [span](int from, int to, int step) {
        return span == 0 ? from : nearest(from + static_cast<double>(to - from) * step / span);
    };
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32)
        return;
    for (int py = std::max(y - r, 0); py <= std::min(y + r, image.height() - 1); ++py) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = std::max(x - r, 0); px <= std::min(x + r, image.width() - 1); ++px) {
            const int dx = px - x;
            const int dy = py - y;
            // Pixel centres within half a pixel of the rim belong to the disc.
            if (dx * dx + dy * dy > r * r + r)
                continue;
            const double along = (px - start.x()) * ux + (py - start.y()) * uy;
            const int step = std::clamp(nearest(along), 0, span);
            line[px] = qRgb(part(c1.red(), c2.red(), step), part(c1.green(), c2.green(), step),
                            part(c1.blue(), c2.blue(), step));
        }
    }
}

QPoint uprightLabelCorner(int x, int y, double angle, int markRadius, QSize text) {
    const int fx = angle >= 0 ? -1 : 0;
    const int fy = std::fabs(angle) < 90 ? -1 : 0;
    const QPointF end = polarPoint(x, y, angle, markRadius - 2);
    return QPoint(nearest(end.x() + text.width() * fx), nearest(end.y() + text.height() * fy));
}

QPoint rotatedLabelCorner(int x, int y, double angle, int markRadius, QSize text) {
    const double s = std::sin(angle * degree);
    const double c = std::cos(angle * degree);
    const double reach = markRadius + text.height();
    return QPoint(nearest(x - s * reach - c * text.width() / 2.0),
                  nearest(y - c * reach + s * text.width() / 2.0));
}

} // namespace OscKnobDrawing
