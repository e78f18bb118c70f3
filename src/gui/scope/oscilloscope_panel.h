#pragma once

#include "scope/osc_panel_data.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <vector>

enum class OscilloscopePanelBevel { Raised, Lowered, None };
enum class OscilloscopePanelBevelMode { Tile, Stretch };
enum class OscilloscopePanelSyncMode { Rising, Falling };

// An analogue oscilloscope screen: bevelled frame, screen with main axes, grid and a dashed
// focus rectangle, and the traces of the attached channels, either against time (edge trigger
// on one channel, beam fading with writing speed) or in XY mode. It knows nothing of where
// the samples come from.
//
// Setters refuse values outside their range and leave the property unchanged; every accepted
// change repaints. The whole picture is rendered off-screen on every paint.
class OscilloscopePanel : public QWidget {
    Q_OBJECT
public:
    explicit OscilloscopePanel(QWidget* parent = nullptr);
    ~OscilloscopePanel() override;

    // Attaches the owner's buffer (nullptr detaches). The channel count is taken here only:
    // the per-channel lists are sized to it and reset to hidden and white.
    void setData(const OscilloscopePanelData* data);
    const OscilloscopePanelData* data() const { return m_data; }
    int channelCount() const { return static_cast<int>(m_channelVisible.size()); }
    void setChannelVisible(int channel, bool visible);
    void setChannelColor(int channel, const QColor& color);
    bool channelVisible(int channel) const;
    QColor channelColor(int channel) const;
    // Hides the traces (true) or shows them (false) without new data.
    void setDataHidden(bool hidden);
    bool dataShown() const { return m_dataShown; }
    // The owner calls this after writing new samples: traces are shown from now on.
    void dataChanged();

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor colorOfGrid() const { return m_colorOfGrid; }
    void setColorOfGrid(const QColor& color);
    QColor bevelColor() const { return m_bevelColor; }
    void setBevelColor(const QColor& color);
    OscilloscopePanelBevel outerBevel() const { return m_outerBevel; }
    void setOuterBevel(OscilloscopePanelBevel bevel);
    OscilloscopePanelBevel innerBevel() const { return m_innerBevel; }
    void setInnerBevel(OscilloscopePanelBevel bevel);
    int outerBevelDepth() const { return m_outerBevelDepth; }
    void setOuterBevelDepth(int depth);
    int innerBevelDepth() const { return m_innerBevelDepth; }
    void setInnerBevelDepth(int depth);
    int borderDepth() const { return m_borderDepth; }
    void setBorderDepth(int depth);
    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool show);
    bool showFocusRect() const { return m_showFocusRect; }
    void setShowFocusRect(bool show);
    bool showMainTicks() const { return m_showMainTicks; }
    void setShowMainTicks(bool show);
    int gridHParts() const { return m_gridHParts; }
    void setGridHParts(int parts);
    int gridVParts() const { return m_gridVParts; }
    void setGridVParts(int parts);
    int focusRectPercent() const { return m_focusRectPercent; }
    void setFocusRectPercent(int percent);
    // Skins are copied; a null image removes the skin.
    QImage bevelSkin() const { return m_bevelSkin; }
    void setBevelSkin(const QImage& skin);
    OscilloscopePanelBevelMode bevelSkinMode() const { return m_bevelSkinMode; }
    void setBevelSkinMode(OscilloscopePanelBevelMode mode);
    QImage skin() const { return m_skin; }
    void setSkin(const QImage& skin);
    OscilloscopePanelBevelMode skinMode() const { return m_skinMode; }
    void setSkinMode(OscilloscopePanelBevelMode mode);
    bool xyMode() const { return m_xyMode; }
    void setXyMode(bool on);
    double yScale() const { return m_yScale; }
    void setYScale(double value);
    double xTimeScale() const { return m_xTimeScale; }
    void setXTimeScale(double value);
    double xDataDt() const { return m_xDataDt; }
    void setXDataDt(double value);
    double xScale() const { return m_xScale; }
    void setXScale(double value);
    double shiftX() const { return m_shiftX; }
    void setShiftX(double value);
    double shiftY() const { return m_shiftY; }
    void setShiftY(double value);
    double lightCoeff() const { return m_lightCoeff; }
    void setLightCoeff(double value);
    double sensitivity() const { return m_sensitivity; }
    void setSensitivity(double value);
    int syncChannel() const { return m_syncChannel; }
    void setSyncChannel(int channel);
    OscilloscopePanelSyncMode syncMode() const { return m_syncMode; }
    void setSyncMode(OscilloscopePanelSyncMode mode);
    bool autoReducing() const { return m_autoReducing; }
    void setAutoReducing(bool on);
    // Off: the owner starts its sweeps at the trigger itself, so every trace is drawn from its
    // first sample, and AutoReducing measures each channel by its own movement and ends it at
    // its last sample (a steady trace is still drawn).
    bool triggerSearch() const { return m_triggerSearch; }
    void setTriggerSearch(bool on);
    // On: samples beyond the screen are drawn on its edge, so a trace at or past full scale
    // stays in sight.
    bool clampToScreen() const { return m_clampToScreen; }
    void setClampToScreen(bool on);

    // The picture a paint shows, rendered now (raises tracesDrawn like a paint does).
    QImage renderPicture();

signals:
    // After the traces of a paint are drawn.
    void tracesDrawn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Stores an accepted new value and repaints; refused or unchanged values do nothing.
    template <typename T> void assign(T& member, const T& value, bool accepted) {
        if (!accepted || member == value)
            return;
        member = value;
        update();
    }
    void renderFrame(QPainter& painter, int w, int h, int g);
    void renderTraces(QPainter& painter, int w, int h, int g);
    void renderGridAndFocus(QPainter& painter, int w, int h, int g);
    int totalBorder() const;

    const OscilloscopePanelData* m_data = nullptr;
    std::vector<bool> m_channelVisible;
    std::vector<QColor> m_channelColor;
    bool m_dataShown = false;
    QImage m_picture;

    QColor m_color{0x36, 0x36, 0x36};
    QColor m_colorOfGrid{0x60, 0x60, 0x60};
    QColor m_bevelColor{0x80, 0x80, 0x80};
    OscilloscopePanelBevel m_outerBevel = OscilloscopePanelBevel::Raised;
    OscilloscopePanelBevel m_innerBevel = OscilloscopePanelBevel::Lowered;
    int m_outerBevelDepth = 2;
    int m_innerBevelDepth = 2;
    int m_borderDepth = 2;
    bool m_showGrid = true;
    bool m_showFocusRect = true;
    bool m_showMainTicks = true;
    int m_gridHParts = 10;
    int m_gridVParts = 10;
    int m_focusRectPercent = 67;
    QImage m_bevelSkin;
    QImage m_bevelSkinLight;
    QImage m_bevelSkinDark;
    OscilloscopePanelBevelMode m_bevelSkinMode = OscilloscopePanelBevelMode::Tile;
    QImage m_skin;
    OscilloscopePanelBevelMode m_skinMode = OscilloscopePanelBevelMode::Tile;
    bool m_xyMode = false;
    double m_yScale = 1.0;
    double m_xTimeScale = 0.01;
    double m_xDataDt = 0.00002;
    double m_xScale = 1.0;
    double m_shiftX = 0.0;
    double m_shiftY = 0.0;
    double m_lightCoeff = 1.0;
    double m_sensitivity = 0.05;
    int m_syncChannel = 0;
    OscilloscopePanelSyncMode m_syncMode = OscilloscopePanelSyncMode::Rising;
    bool m_autoReducing = true;
    bool m_triggerSearch = true;
    bool m_clampToScreen = false;
};
