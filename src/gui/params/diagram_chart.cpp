#include "gui/params/diagram_chart.h"

#include <QFileInfo>
#include <QPainter>

DiagramChart::DiagramChart(QWidget* parent) : QWidget(parent) {
    setFixedSize(Width, Height);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

bool DiagramChart::load(const QString& path, const QString& fallbackPath) {
    m_path = path;
    // A failed load leaves the renderer empty, so no earlier chart stays behind.
    m_loaded = m_renderer.load(path) && m_renderer.isValid();
    if (!m_loaded && !fallbackPath.isEmpty() && QFileInfo(fallbackPath).isFile())
        m_renderer.load(fallbackPath);
    update();
    return m_loaded;
}

void DiagramChart::paintEvent(QPaintEvent*) {
    if (!m_renderer.isValid())
        return;
    QPainter painter(this);
    // The chart keeps its own size (up to the sheet) rather than being stretched over it.
    QSizeF size = m_renderer.defaultSize();
    if (size.isEmpty())
        size = QSizeF(Width, Height);
    size = size.boundedTo(QSizeF(Width, Height));
    m_renderer.render(&painter, QRectF(QPointF(0, 0), size));
}
