#include "gui/scope/oscilloscope_traces.h"

#include <QLine>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {

// Screen coordinates far outside any screen are clipped anyway; bounding them keeps the
// conversion to int defined for huge or non-finite samples.
int toPixel(double value) {
    constexpr double limit = 1.0e6;
    if (std::isnan(value))
        return static_cast<int>(-limit);
    return static_cast<int>(std::nearbyint(std::clamp(value, -limit, limit)));
}

// Collects segments that share one pen and hands them to the painter in one call; a trace
// of many samples usually keeps its pen for long runs.
class SegmentBatch {
public:
    explicit SegmentBatch(QPainter& painter) : m_painter(painter) {}
    ~SegmentBatch() { flush(); }

    void setPen(const QColor& color, int width) {
        width = std::max(width, 1);
        if (m_hasPen && color == m_color && width == m_width)
            return;
        flush();
        m_color = color;
        m_width = width;
        m_hasPen = true;
        // Thick beams end round like a real spot; one-pixel lines leave their end point to
        // the next segment.
        QPen pen(color, width, Qt::SolidLine, width > 1 ? Qt::RoundCap : Qt::FlatCap,
                 Qt::RoundJoin);
        m_painter.setPen(pen);
    }
    void add(int x1, int y1, int x2, int y2) { m_lines.push_back(QLine(x1, y1, x2, y2)); }
    void flush() {
        if (!m_lines.empty())
            m_painter.drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
        m_lines.clear();
    }

private:
    QPainter& m_painter;
    std::vector<QLine> m_lines;
    QColor m_color;
    int m_width = 0;
    bool m_hasPen = false;
};

struct TimeGeometry {
    int lead; // trigger index L
    double dtPerScreen;
    double shiftX;
    double yScale;
    double shiftY;
    int iw, ih, g, halfH;
    bool clamp;

    int x(size_t k) const {
        return toPixel(((static_cast<double>(k) - lead) * dtPerScreen + shiftX) * iw) + g;
    }
    int y(double v) const {
        const int pixel = toPixel(halfH - (v / yScale + shiftY) * ih / 2.0);
        return clamp ? std::clamp(pixel, g, g + ih - 1) : pixel;
    }
};

// Every sample of a channel joined to the next, the line as wide as the beam's slope.
void drawEverySample(SegmentBatch& batch, const OscilloscopeTraceSetup& s, const TimeGeometry& geo,
                     const std::vector<double>& ch, size_t start, const QColor& colour) {
    const double kk = 2.0 * s.yScale / s.xTimeScale;
    for (size_t j = start; j + 1 < ch.size(); ++j) {
        const double slope = std::fabs((ch[j] - ch[j + 1]) / s.xDataDt);
        batch.setPen(colour, OscilloscopeTraces::beamWidth(slope, kk, s.lightCoeff));
        batch.add(geo.x(j), geo.y(ch[j]), geo.x(j + 1), geo.y(ch[j + 1]));
    }
}

void drawTimeMode(QPainter& painter, const OscilloscopeTraceSetup& s, int c) {
    const OscilloscopePanelData& d = *s.data;
    const std::vector<double>& sync = d[c];
    const int iw = s.width - 2 * s.border;
    const int ih = s.height - 2 * s.border;
    const double threshold = s.sensitivity * s.yScale / s.xTimeScale;
    const int lead = s.triggerSearch
                         ? OscilloscopeTraces::triggerIndex(sync, threshold, s.xDataDt, s.syncMode)
                         : 0;
    const TimeGeometry geo{
        lead,         s.xDataDt / s.xTimeScale, s.shiftX, s.yScale, s.shiftY, iw, ih, s.border,
        s.height / 2, s.clampToScreen && ih > 0};
    const double kk = 2.0 * s.yScale / s.xTimeScale;
    const double lc = s.lightCoeff;
    const size_t start = static_cast<size_t>(lead);

    SegmentBatch batch(painter);
    for (int i = 0; i < s.channels; ++i) {
        if (!s.visible[i])
            continue;
        const std::vector<double>& ch = d[i];
        if (s.autoReducing) {
            if (ih < 1)
                break;
            // The synchronising channel decides when a segment is due, so it must have the
            // sample too; without a trigger search each channel decides by itself.
            const std::vector<double>& mover = s.triggerSearch ? sync : ch;
            const size_t n = std::min(ch.size(), mover.size());
            size_t last = start;
            for (size_t j = start; j + 1 < n; ++j) {
                const bool end = !s.triggerSearch && j + 2 == n && last != j + 1;
                if (!end && std::fabs(mover[j + 1] - mover[last]) * 0.5 * ih / s.yScale < 2.0)
                    continue;
                const double slope = std::fabs((ch[last] - ch[j + 1]) /
                                               (static_cast<double>(j + 1 - last) * s.xDataDt));
                const int b = OscilloscopeTraces::brightness(slope, kk, lc);
                batch.setPen(OscilloscopeTraces::beamColor(s.screenColor, s.colors[i], b),
                             OscilloscopeTraces::beamWidth(slope, kk, lc));
                batch.add(geo.x(last), geo.y(ch[last]), geo.x(j + 1), geo.y(ch[j + 1]));
                last = j + 1;
            }
        } else {
            drawEverySample(batch, s, geo, ch, start, s.colors[i]);
        }
    }
}

void drawXYMode(QPainter& painter, const OscilloscopeTraceSetup& s, int c) {
    const OscilloscopePanelData& d = *s.data;
    const std::vector<double>& xs = d[c];
    const int iw = s.width - 2 * s.border;
    const int ih = s.height - 2 * s.border;
    const int side = std::min(iw, ih);
    const int halfW = s.width / 2;
    const int halfH = s.height / 2;
    const int width = static_cast<int>(std::trunc(s.lightCoeff + 1.0));
    auto px = [&](size_t k) { return toPixel((xs[k] / s.xScale + s.shiftX) * iw / 2.0 + halfW); };
    auto py = [&](double v) { return toPixel(halfH - (v / s.yScale + s.shiftY) * ih / 2.0); };

    SegmentBatch batch(painter);
    for (int i = 0; i < s.channels; ++i) {
        if (i == c || !s.visible[i])
            continue;
        const std::vector<double>& ch = d[i];
        const size_t n = std::min(ch.size(), xs.size());
        batch.setPen(s.colors[i], width);
        if (s.autoReducing) {
            if (side < 1)
                break;
            size_t last = 0;
            for (size_t j = 0; j + 1 < n; ++j) {
                // The X channel's movement is measured against yScale, as the panel always did.
                if (side * std::fabs(xs[j + 1] - xs[last]) * 0.5 / s.yScale < 2.0)
                    continue;
                batch.add(px(last), py(ch[last]), px(j + 1), py(ch[j + 1]));
                last = j + 1;
            }
        } else {
            for (size_t j = 0; j + 1 < n; ++j)
                batch.add(px(j), py(ch[j]), px(j + 1), py(ch[j + 1]));
        }
    }
}

} // namespace

namespace OscilloscopeTraces {

int triggerIndex(const std::vector<double>& sync, double threshold, double dt,
                 OscilloscopePanelSyncMode mode) {
    const bool rising = mode == OscilloscopePanelSyncMode::Rising;
    for (size_t i = 0; i + 1 < sync.size(); ++i) {
        const double slope = (sync[i + 1] - sync[i]) / dt;
        if (rising ? slope >= threshold : slope <= threshold)
            return static_cast<int>(i);
    }
    return 0;
}

int beamWidth(double slope, double kk, double lightCoeff) {
    const double w =
        std::trunc(lightCoeff * (200.0 - 40.0 * slope / (kk * lightCoeff)) / 200.0 + 1.0);
    // Steep segments give large negative widths (or NaN from broken samples); all of them
    // are drawn at the thinnest width anyway.
    if (!(w > -1.0))
        return -1;
    return static_cast<int>(w);
}

int brightness(double slope, double kk, double lightCoeff) {
    const double b = 200.0 - 40.0 * slope / (kk * lightCoeff * lightCoeff);
    return std::max(toPixel(b), 1);
}

QColor beamColor(const QColor& screen, const QColor& channel, int brightness) {
    auto mix = [brightness](int from, int to) { return from + (to - from) * brightness / 200; };
    return QColor(mix(screen.red(), channel.red()), mix(screen.green(), channel.green()),
                  mix(screen.blue(), channel.blue()));
}

void draw(QPainter& painter, const OscilloscopeTraceSetup& setup) {
    const int available =
        setup.data ? std::min(setup.channels, static_cast<int>(setup.data->size())) : 0;
    if (available <= 0)
        return;
    OscilloscopeTraceSetup s = setup;
    // An owner that shrank its buffer without attaching again gets only the channels left.
    s.channels = available;
    const int c = s.syncChannel < available ? s.syncChannel : 0;
    if (s.xyMode)
        drawXYMode(painter, s, c);
    else
        drawTimeMode(painter, s, c);
}

} // namespace OscilloscopeTraces
