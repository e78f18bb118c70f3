// Display panel figures: median time of one paint of a 600 x 400 panel showing a sweep of
// 100 000 or 1 000 samples of a slowly varying signal, with autoReducing on and off.
#include "bench_support.h"
#include "gui/scope/oscilloscope_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using BenchSupport::median;

// Two periods of a sine across the sweep, per channel shifted in phase.
OscilloscopePanelData sweep(int samples, int channels) {
    OscilloscopePanelData data(channels, std::vector<double>(samples));
    for (int c = 0; c < channels; ++c) {
        for (int k = 0; k < samples; ++k)
            data[c][k] = 0.8 * std::sin(4 * 3.14159265358979 * k / samples + c * 0.7);
    }
    return data;
}

void measure(int samples, int channels, bool autoReducing) {
    const OscilloscopePanelData data = sweep(samples, channels);
    OscilloscopePanel panel;
    panel.resize(600, 400);
    panel.setData(&data);
    for (int c = 0; c < channels; ++c) {
        panel.setChannelVisible(c, true);
        panel.setChannelColor(c, QColor::fromHsv(60 + 90 * c, 255, 255));
    }
    panel.setXTimeScale(samples * panel.xDataDt()); // the whole sweep on the screen
    panel.setAutoReducing(autoReducing);
    panel.dataChanged();
    std::vector<double> times;
    for (int i = 0; i < 25; ++i) {
        QElapsedTimer timer;
        timer.start();
        // grab() runs the widget's own paint: render off-screen, then copy to the surface.
        const QPixmap shown = panel.grab();
        times.push_back(timer.nsecsElapsed() / 1.0e6);
        if (shown.isNull())
            std::fprintf(stderr, "nothing painted\n");
    }
    std::printf("paint 600x400, %6d samples x %d channel(s), AutoReducing %-3s: median %8.3f ms\n",
                samples, channels, autoReducing ? "on" : "off", median(times));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int samples : {100000, 1000}) {
        for (bool reducing : {true, false})
            measure(samples, 1, reducing);
    }
    measure(100000, 4, true);
    measure(100000, 4, false);
    return 0;
}
