// Oscilloscope capture figures: what one timer tick costs once a sweep is long. A tick appends
// one sample (every channel grows by one) and has the panel repaint; the figures are the
// cost of the appends of a whole 100 000-sample sweep (10 s x 1000 at 0.1 s), and
// of the append and the repaint of a 600 x 400 panel at the sweep's end, autoReducing on
// and off.
#include "bench_support.h"
#include "gui/scope/oscilloscope_panel.h"
#include "scope/osc_capture.h"

#include <QApplication>
#include <QPixmap>
#include <cmath>
#include <cstdio>

namespace {

using BenchSupport::Figures;
using BenchSupport::median;
using BenchSupport::Stopwatch;

constexpr int Sweep = 100000;

double signal(int k) {
    return 1500.0 * std::sin(4 * 3.14159265358979 * k / Sweep);
}

void measureAppend() {
    Figures f;
    Stopwatch watch;
    for (int run = 0; run < 5; ++run) {
        OscCapture capture;
        capture.setSweepLength(Sweep);
        watch.restart();
        for (int k = 0; k <= Sweep; ++k)
            capture.append(signal(k), 1000);
        watch.stopInto(&f);
    }
    std::printf("append, whole %d-sample sweep: median %.3f ms wall, %.3f ms cpu "
                "(%.1f ns a sample)\n",
                Sweep, median(f.wall), median(f.cpu), median(f.wall) * 1e6 / (Sweep + 1));
}

void measureTick(bool autoReducing) {
    OscCapture capture;
    capture.setSweepLength(Sweep);
    for (int k = 0; k < Sweep - 30; ++k)
        capture.append(signal(k), 1000);
    OscilloscopePanel panel;
    panel.resize(600, 400);
    panel.setData(&capture.data());
    panel.setChannelVisible(0, true);
    panel.setXDataDt(0.1);
    panel.setXTimeScale(Sweep * 0.1);
    panel.setYScale(2);
    panel.setAutoReducing(autoReducing);
    Figures f;
    Stopwatch watch;
    for (int k = Sweep - 30; k < Sweep - 5; ++k) {
        watch.restart();
        capture.append(signal(k), 1000);
        panel.dataChanged();
        const QPixmap shown = panel.grab();
        watch.stopInto(&f);
        if (shown.isNull())
            std::fprintf(stderr, "nothing painted\n");
    }
    std::printf("tick at the end of a %d-sample sweep, AutoReducing %-3s: median %8.3f ms wall, "
                "%8.3f ms cpu\n",
                Sweep, autoReducing ? "on" : "off", median(f.wall), median(f.cpu));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    measureAppend();
    measureTick(true);
    measureTick(false);
    return 0;
}
