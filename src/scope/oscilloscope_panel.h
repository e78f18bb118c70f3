#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <vector>

// Channels of sampled values, all of the same length. The owner keeps the buffer; the panel
// reads it by reference at every paint.
using OscilloscopePanelData = std::vector<std::vector<double>>;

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
    void SetData(const OscilloscopePanelData* data);
    const OscilloscopePanelData* Data() const { return m_data; }
    int ChannelsNumber() const { return static_cast<int>(m_channelVisible.size()); }
    void SetChannelVisible(int channel, bool visible);
    void SetChannelColor(int channel, const QColor& color);
    bool ChannelVisible(int channel) const;
    QColor ChannelColor(int channel) const;
    // Hides the traces (true) or shows them (false) without new data.
    void SetDataHidden(bool hidden);
    bool DataShown() const { return m_dataShown; }
    // The owner calls this after writing new samples: traces are shown from now on.
    void DataChanged();

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    QColor ColorOfGrid() const { return m_colorOfGrid; }
    void SetColorOfGrid(const QColor& color);
    QColor BevelColor() const { return m_bevelColor; }
    void SetBevelColor(const QColor& color);
    OscilloscopePanelBevel OuterBevel() const { return m_outerBevel; }
    void SetOuterBevel(OscilloscopePanelBevel bevel);
    OscilloscopePanelBevel InnerBevel() const { return m_innerBevel; }
    void SetInnerBevel(OscilloscopePanelBevel bevel);
    int OuterBevelDepth() const { return m_outerBevelDepth; }
    void SetOuterBevelDepth(int depth);
    int InnerBevelDepth() const { return m_innerBevelDepth; }
    void SetInnerBevelDepth(int depth);
    int BorderDepth() const { return m_borderDepth; }
    void SetBorderDepth(int depth);
    bool ShowGrid() const { return m_showGrid; }
    void SetShowGrid(bool show);
    bool ShowFocusRect() const { return m_showFocusRect; }
    void SetShowFocusRect(bool show);
    bool ShowMainTicks() const { return m_showMainTicks; }
    void SetShowMainTicks(bool show);
    int GridHParts() const { return m_gridHParts; }
    void SetGridHParts(int parts);
    int GridVParts() const { return m_gridVParts; }
    void SetGridVParts(int parts);
    int FocusRectPercent() const { return m_focusRectPercent; }
    void SetFocusRectPercent(int percent);
    // Skins are copied; a null image removes the skin.
    QImage BevelSkin() const { return m_bevelSkin; }
    void SetBevelSkin(const QImage& skin);
    OscilloscopePanelBevelMode BevelSkinMode() const { return m_bevelSkinMode; }
    void SetBevelSkinMode(OscilloscopePanelBevelMode mode);
    QImage Skin() const { return m_skin; }
    void SetSkin(const QImage& skin);
    OscilloscopePanelBevelMode SkinMode() const { return m_skinMode; }
    void SetSkinMode(OscilloscopePanelBevelMode mode);
    bool XYMode() const { return m_xyMode; }
    void SetXYMode(bool on);
    double YScale() const { return m_yScale; }
    void SetYScale(double value);
    double XTimeScale() const { return m_xTimeScale; }
    void SetXTimeScale(double value);
    double XDataDt() const { return m_xDataDt; }
    void SetXDataDt(double value);
    double XScale() const { return m_xScale; }
    void SetXScale(double value);
    double ShiftX() const { return m_shiftX; }
    void SetShiftX(double value);
    double ShiftY() const { return m_shiftY; }
    void SetShiftY(double value);
    double LightCoeff() const { return m_lightCoeff; }
    void SetLightCoeff(double value);
    double Sensitivity() const { return m_sensitivity; }
    void SetSensitivity(double value);
    int SyncronizingChannel() const { return m_syncChannel; }
    void SetSyncronizingChannel(int channel);
    OscilloscopePanelSyncMode SyncronizingMode() const { return m_syncMode; }
    void SetSyncronizingMode(OscilloscopePanelSyncMode mode);
    bool AutoReducing() const { return m_autoReducing; }
    void SetAutoReducing(bool on);

    // The picture a paint shows, rendered now (raises OnDataDone like a paint does).
    QImage Render();

signals:
    // After the traces of a paint are drawn.
    void OnDataDone();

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
};
