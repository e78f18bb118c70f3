#pragma once

#include <QSvgRenderer>
#include <QWidget>

// The drawing under the diagram's blocks: a white sheet of 1600 x 850 pixels with the chart of
// the schema type on it. A chart that cannot be read leaves the sheet blank.
class DiagramChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 1600;
    static constexpr int Height = 850;

    explicit DiagramChart(QWidget* parent = nullptr);

    // Loads the chart; when it cannot be read, the fallback (the empty chart) is drawn instead,
    // or nothing when that fails too. True when the chart itself was loaded.
    bool load(const QString& path, const QString& fallbackPath = QString());
    bool isLoaded() const { return m_loaded; }
    bool isDrawing() const { return m_renderer.isValid(); }
    QString path() const { return m_path; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer m_renderer;
    QString m_path;
    bool m_loaded = false;
};
