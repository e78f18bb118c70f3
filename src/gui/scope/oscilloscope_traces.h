#pragma once

#include "gui/scope/oscilloscope_panel.h"

#include <QColor>
#include <vector>

class QPainter;

// How the traces of one paint are laid out: the panel's scales and channel state, and the
// geometry of its screen.
struct OscilloscopeTraceSetup {
    const OscilloscopePanelData* data = nullptr;
    int channels = 0; // channel count taken when the data was attached
    std::vector<bool> visible;
    std::vector<QColor> colors;
    QColor screenColor;
    int syncChannel = 0;
    OscilloscopePanelSyncMode syncMode = OscilloscopePanelSyncMode::Rising;
    bool xyMode = false;
    bool autoReducing = true;
    bool triggerSearch = true; // see OscilloscopePanel::setTriggerSearch
    bool clampToScreen = false;
    double yScale = 1.0;
    double xTimeScale = 0.01;
    double xDataDt = 0.00002;
    double xScale = 1.0;
    double shiftX = 0.0;
    double shiftY = 0.0;
    double lightCoeff = 1.0;
    double sensitivity = 0.05;
    int width = 0;  // W
    int height = 0; // H
    int border = 0; // G
};

namespace OscilloscopeTraces {

// The first sample where the synchronising channel's slope passes the threshold: at or above
// it for a rising trigger, at or below the same positive threshold for a falling one (so a
// flat or falling segment triggers). 0 when no segment does.
int triggerIndex(const std::vector<double>& sync, double threshold, double dt,
                 OscilloscopePanelSyncMode mode);
// Beam width for a segment of absolute slope s; kk = 2 * yScale / xTimeScale. May come out
// below 1 for steep segments; the painter draws those one pixel wide.
int beamWidth(double slope, double kk, double lightCoeff);
// Beam brightness 1..200 for a segment of absolute slope s.
int brightness(double slope, double kk, double lightCoeff);
// The screen colour moved towards the channel colour by brightness / 200.
QColor beamColor(const QColor& screen, const QColor& channel, int brightness);

// Draws every visible channel onto painter (already clipped to the screen).
void draw(QPainter& painter, const OscilloscopeTraceSetup& setup);

} // namespace OscilloscopeTraces
