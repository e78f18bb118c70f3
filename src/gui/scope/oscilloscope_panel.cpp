#include "gui/scope/oscilloscope_panel.h"

#include "gui/scope/oscilloscope_traces.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <algorithm>

namespace {

QColor shifted(const QColor& color, int delta) {
    auto part = [delta](int v) { return std::clamp(v + delta, 0, 255); };
    return QColor(part(color.red()), part(color.green()), part(color.blue()));
}

// Every colour byte of the skin moved by delta and kept in 0..255.
QImage shiftedImage(const QImage& source, int delta) {
    if (source.isNull())
        return QImage();
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            auto part = [delta](int v) { return std::clamp(v + delta, 0, 255); };
            line[x] = qRgb(part(qRed(p)), part(qGreen(p)), part(qBlue(p)));
        }
    }
    return image;
}

// A skin over area, stretched, or tiled from the area's top-left corner with one tile more
// than fits in each direction.
void drawSkin(QPainter& painter, const QImage& skin, OscilloscopePanelBevelMode mode,
              const QRect& area) {
    if (mode == OscilloscopePanelBevelMode::Stretch) {
        painter.drawImage(area, skin);
        return;
    }
    const int w = skin.width();
    const int h = skin.height();
    for (int r = 0; r <= area.height() / h; ++r) {
        for (int c = 0; c <= area.width() / w; ++c)
            painter.drawImage(QPoint(area.left() + c * w, area.top() + r * h), skin);
    }
}

struct BevelBands {
    QPolygon upperLeft;
    QPolygon lowerRight;
};

// The two bands of a bevel whose outer edge is inset by `outer` and inner edge by `inner`.
BevelBands bevelBands(int w, int h, int outer, int inner) {
    const int o = outer;
    const int g = inner;
    BevelBands bands;
    bands.upperLeft << QPoint(o, h - o) << QPoint(o, o) << QPoint(w - o, o) << QPoint(w - g, g)
                    << QPoint(g, g) << QPoint(g, h - g);
    bands.lowerRight << QPoint(w - o, o) << QPoint(w - o, h - o) << QPoint(o, h - o)
                     << QPoint(g, h - g) << QPoint(w - g, h - g) << QPoint(w - g, g);
    return bands;
}

} // namespace

OscilloscopePanel::OscilloscopePanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(50, 50);
}

OscilloscopePanel::~OscilloscopePanel() = default;

void OscilloscopePanel::setData(const OscilloscopePanelData* data) {
    m_data = data;
    const size_t channels = data ? data->size() : 0;
    m_channelVisible.assign(channels, false);
    m_channelColor.assign(channels, QColor(0xFF, 0xFF, 0xFF));
    update();
}

void OscilloscopePanel::setChannelVisible(int channel, bool visible) {
    if (channel < 0 || channel >= channelCount())
        return;
    m_channelVisible[channel] = visible;
    update();
}

void OscilloscopePanel::setChannelColor(int channel, const QColor& color) {
    if (channel < 0 || channel >= channelCount())
        return;
    m_channelColor[channel] = color;
    update();
}

bool OscilloscopePanel::channelVisible(int channel) const {
    return channel >= 0 && channel < channelCount() && m_channelVisible[channel];
}

QColor OscilloscopePanel::channelColor(int channel) const {
    return channel >= 0 && channel < channelCount() ? m_channelColor[channel] : QColor();
}

void OscilloscopePanel::setDataHidden(bool hidden) {
    m_dataShown = !hidden;
    update();
}

void OscilloscopePanel::dataChanged() {
    m_dataShown = true;
    update();
}

void OscilloscopePanel::setColor(const QColor& value) {
    assign(m_color, value, true);
}

void OscilloscopePanel::setColorOfGrid(const QColor& value) {
    assign(m_colorOfGrid, value, true);
}

void OscilloscopePanel::setBevelColor(const QColor& value) {
    assign(m_bevelColor, value, true);
}

void OscilloscopePanel::setOuterBevel(OscilloscopePanelBevel value) {
    assign(m_outerBevel, value, true);
}

void OscilloscopePanel::setInnerBevel(OscilloscopePanelBevel value) {
    assign(m_innerBevel, value, true);
}

void OscilloscopePanel::setOuterBevelDepth(int value) {
    assign(m_outerBevelDepth, value, value >= 0);
}

void OscilloscopePanel::setInnerBevelDepth(int value) {
    assign(m_innerBevelDepth, value, value >= 0);
}

void OscilloscopePanel::setBorderDepth(int value) {
    assign(m_borderDepth, value, value >= 0);
}

void OscilloscopePanel::setShowGrid(bool value) {
    assign(m_showGrid, value, true);
}

void OscilloscopePanel::setShowFocusRect(bool value) {
    assign(m_showFocusRect, value, true);
}

void OscilloscopePanel::setShowMainTicks(bool value) {
    assign(m_showMainTicks, value, true);
}

void OscilloscopePanel::setGridHParts(int value) {
    assign(m_gridHParts, value, value >= 1 && value <= 1000);
}

void OscilloscopePanel::setGridVParts(int value) {
    assign(m_gridVParts, value, value >= 1 && value <= 1000);
}

void OscilloscopePanel::setFocusRectPercent(int value) {
    assign(m_focusRectPercent, value, value >= 0 && value <= 100);
}

void OscilloscopePanel::setBevelSkinMode(OscilloscopePanelBevelMode value) {
    assign(m_bevelSkinMode, value, true);
}

void OscilloscopePanel::setSkinMode(OscilloscopePanelBevelMode value) {
    assign(m_skinMode, value, true);
}

void OscilloscopePanel::setYScale(double value) {
    assign(m_yScale, value, value > 0);
}

void OscilloscopePanel::setXTimeScale(double value) {
    assign(m_xTimeScale, value, value > 0);
}

void OscilloscopePanel::setXDataDt(double value) {
    assign(m_xDataDt, value, value > 0);
}

void OscilloscopePanel::setXScale(double value) {
    assign(m_xScale, value, value > 0);
}

void OscilloscopePanel::setShiftX(double value) {
    assign(m_shiftX, value, value >= -2 && value <= 2);
}

void OscilloscopePanel::setShiftY(double value) {
    assign(m_shiftY, value, value >= -2 && value <= 2);
}

void OscilloscopePanel::setLightCoeff(double value) {
    assign(m_lightCoeff, value, value > 0 && value <= 3);
}

void OscilloscopePanel::setSensitivity(double value) {
    assign(m_sensitivity, value, value > 0 && value <= 1);
}

void OscilloscopePanel::setSyncChannel(int value) {
    assign(m_syncChannel, value, value >= 0 && value < channelCount());
}

void OscilloscopePanel::setAutoReducing(bool value) {
    assign(m_autoReducing, value, true);
}

// These two repaint even when the value does not change: the owner uses them to redraw.
void OscilloscopePanel::setXyMode(bool on) {
    m_xyMode = on;
    update();
}

void OscilloscopePanel::setTriggerSearch(bool on) {
    assign(m_triggerSearch, on, true);
}

void OscilloscopePanel::setClampToScreen(bool on) {
    assign(m_clampToScreen, on, true);
}

void OscilloscopePanel::setSyncMode(OscilloscopePanelSyncMode mode) {
    m_syncMode = mode;
    update();
}

void OscilloscopePanel::setBevelSkin(const QImage& skin) {
    m_bevelSkin = skin.isNull() ? QImage() : skin.convertToFormat(QImage::Format_RGB32);
    m_bevelSkinLight = shiftedImage(m_bevelSkin, 64);
    m_bevelSkinDark = shiftedImage(m_bevelSkin, -64);
    update();
}

void OscilloscopePanel::setSkin(const QImage& skin) {
    m_skin = skin.isNull() ? QImage() : skin.convertToFormat(QImage::Format_RGB32);
    update();
}

int OscilloscopePanel::totalBorder() const {
    int g = m_borderDepth;
    if (m_outerBevel != OscilloscopePanelBevel::None)
        g += m_outerBevelDepth;
    if (m_innerBevel != OscilloscopePanelBevel::None)
        g += m_innerBevelDepth;
    return g;
}

QImage OscilloscopePanel::renderPicture() {
    const int w = width();
    const int h = height();
    if (m_picture.size() != QSize(w, h))
        m_picture = QImage(w, h, QImage::Format_RGB32);
    if (m_picture.isNull())
        return m_picture;
    const int g = totalBorder();
    QPainter painter(&m_picture);
    renderFrame(painter, w, h, g);
    painter.save();
    painter.setClipRect(QRect(QPoint(g, g), QPoint(w - g - 1, h - g - 1)));
    if (m_showMainTicks) {
        painter.setPen(QPen(m_colorOfGrid, 3));
        painter.drawLine(0, h / 2, w, h / 2);
        painter.drawLine(w / 2, 0, w / 2, h);
    }
    if (m_dataShown && m_data) {
        renderTraces(painter, w, h, g);
        emit tracesDrawn();
    }
    renderGridAndFocus(painter, w, h, g);
    painter.restore();
    return m_picture;
}

void OscilloscopePanel::renderFrame(QPainter& painter, int w, int h, int g) {
    const QRect whole(0, 0, w, h);
    const QRect screen(QPoint(g, g), QPoint(w - g - 1, h - g - 1));
    const bool bevelSkin = !m_bevelSkin.isNull();
    if (bevelSkin)
        drawSkin(painter, m_bevelSkin, m_bevelSkinMode, whole);
    else
        painter.fillRect(whole, m_bevelColor);

    // Clips are undone by restoring the painter: turning clipping off and setting a new clip
    // region afterwards leaves the raster painter unclipped.
    if (!m_skin.isNull()) {
        painter.save();
        painter.setClipRect(screen);
        drawSkin(painter, m_skin, m_skinMode, screen);
        painter.restore();
    } else {
        painter.fillRect(screen, m_color);
    }

    const QColor light = shifted(m_bevelColor, 32);
    const QColor dark = shifted(m_bevelColor, -32);
    QRegion lightRegion;
    QRegion darkRegion;
    painter.setPen(Qt::NoPen);
    auto band = [&](const QPolygon& polygon, bool isLight) {
        if (bevelSkin)
            (isLight ? lightRegion : darkRegion) += QRegion(polygon);
        else {
            painter.setBrush(isLight ? light : dark);
            painter.drawPolygon(polygon);
        }
    };
    auto bevel = [&](OscilloscopePanelBevel kind, int outer, int inner) {
        if (kind == OscilloscopePanelBevel::None)
            return;
        const bool raised = kind == OscilloscopePanelBevel::Raised;
        const BevelBands bands = bevelBands(w, h, outer, inner);
        band(bands.upperLeft, raised);
        band(bands.lowerRight, !raised);
    };
    const int outerDepth = m_outerBevel != OscilloscopePanelBevel::None ? m_outerBevelDepth : 0;
    bevel(m_outerBevel, 0, m_outerBevelDepth);
    bevel(m_innerBevel, outerDepth + m_borderDepth, g);
    painter.setBrush(Qt::NoBrush);

    if (bevelSkin) {
        painter.save();
        painter.setClipRegion(lightRegion);
        drawSkin(painter, m_bevelSkinLight, m_bevelSkinMode, whole);
        painter.restore();
        painter.save();
        painter.setClipRegion(darkRegion);
        drawSkin(painter, m_bevelSkinDark, m_bevelSkinMode, whole);
        painter.restore();
    }
}

void OscilloscopePanel::renderTraces(QPainter& painter, int w, int h, int g) {
    OscilloscopeTraceSetup setup;
    setup.data = m_data;
    setup.channels = channelCount();
    setup.visible = m_channelVisible;
    setup.colors = m_channelColor;
    setup.screenColor = m_color;
    setup.syncChannel = m_syncChannel;
    setup.syncMode = m_syncMode;
    setup.xyMode = m_xyMode;
    setup.autoReducing = m_autoReducing;
    setup.triggerSearch = m_triggerSearch;
    setup.clampToScreen = m_clampToScreen;
    setup.yScale = m_yScale;
    setup.xTimeScale = m_xTimeScale;
    setup.xDataDt = m_xDataDt;
    setup.xScale = m_xScale;
    setup.shiftX = m_shiftX;
    setup.shiftY = m_shiftY;
    setup.lightCoeff = m_lightCoeff;
    setup.sensitivity = m_sensitivity;
    setup.width = w;
    setup.height = h;
    setup.border = g;
    OscilloscopeTraces::draw(painter, setup);
    painter.setPen(QPen(m_colorOfGrid, 1));
}

void OscilloscopePanel::renderGridAndFocus(QPainter& painter, int w, int h, int g) {
    painter.setPen(QPen(m_colorOfGrid, 1));
    if (m_showGrid) {
        for (int k = 0; k <= m_gridVParts; ++k) {
            const int y = g + k * (h - 2 * g - 1) / m_gridVParts;
            painter.drawLine(0, y, w, y);
        }
        for (int k = 0; k <= m_gridHParts; ++k) {
            const int x = g + k * (w - 2 * g - 1) / m_gridHParts;
            painter.drawLine(x, 0, x, h);
        }
    }
    painter.setBrush(m_color);
    if (m_showFocusRect) {
        const int p = m_focusRectPercent;
        const int iw = w - 2 * g;
        const int ih = h - 2 * g;
        const int l = g + (100 - p) * iw / 200;
        const int t = g + (100 - p) * ih / 200;
        const int r = g + (100 + p) * iw / 200 - 1;
        const int b = g + (100 + p) * ih / 200 - 1;
        painter.setPen(QPen(m_colorOfGrid, 1, Qt::DashLine));
        const QPoint corners[] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
        painter.drawPolyline(corners, 5);
        painter.setPen(QPen(m_colorOfGrid, 1));
    }
    painter.setBrush(Qt::NoBrush);
}

void OscilloscopePanel::paintEvent(QPaintEvent*) {
    const QImage picture = renderPicture();
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}
