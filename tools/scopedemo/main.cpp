// Renders the oscilloscope display panel and a few knobs to PNG files, so that their look can
// be checked by eye: scopedemo [output folder, default the temporary folder].
#include "gui/scope/osc_knob.h"
#include "gui/scope/oscilloscope_panel.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLocale>
#include <QPainter>
#include <cmath>
#include <cstdio>

namespace {

constexpr double pi = 3.14159265358979323846;

// A sweep of a slow sine, a fast sine riding on it and a square wave whose edges are steep.
OscilloscopePanelData sweep(int samples, double dt) {
    OscilloscopePanelData data(3, std::vector<double>(samples));
    for (int k = 0; k < samples; ++k) {
        const double t = k * dt;
        data[0][k] = 0.8 * std::sin(2 * pi * 50 * t);
        data[1][k] = 0.3 * std::sin(2 * pi * 50 * t + 1.0) + 0.1 * std::sin(2 * pi * 900 * t);
        data[2][k] = std::fmod(t * 100, 1.0) < 0.5 ? -0.6 : 0.6;
    }
    return data;
}

void save(const QImage& image, const QString& path) {
    if (image.save(path))
        std::printf("%s\n", qPrintable(path));
    else
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QImage knobPicture(OscKnob& knob, bool hovered) {
    if (hovered) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&knob, &enter);
    }
    const QImage image = knob.grab().toImage();
    // Four times larger without smoothing, to see the pixels.
    return image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();

    const OscilloscopePanelData data = sweep(2000, 0.00002);
    OscilloscopePanel panel;
    panel.resize(400, 300);
    panel.setData(&data);
    const QColor colors[] = {QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 80, 255)};
    for (int c = 0; c < 3; ++c) {
        panel.setChannelVisible(c, true);
        panel.setChannelColor(c, colors[c]);
    }
    panel.setXTimeScale(0.04);
    panel.setLightCoeff(1.5);
    panel.dataChanged();
    save(panel.renderPicture(), folder + QStringLiteral("/scope_time.png"));
    panel.setAutoReducing(false);
    save(panel.renderPicture(), folder + QStringLiteral("/scope_time_full.png"));
    panel.setXyMode(true);
    panel.setXScale(0.8);
    save(panel.renderPicture(), folder + QStringLiteral("/scope_xy.png"));

    OscilloscopePanel small;
    save(small.renderPicture().scaled(200, 200, Qt::IgnoreAspectRatio, Qt::FastTransformation),
         folder + QStringLiteral("/scope_default_x4.png"));

    OscKnob knob;
    knob.setSelectedIndex(3);
    save(knobPicture(knob, false), folder + QStringLiteral("/knob_default_x4.png"));
    knob.setIndexMaxEnable(5);
    save(knobPicture(knob, true), folder + QStringLiteral("/knob_limited_hover_x4.png"));

    OscKnob timeBase;
    timeBase.resize(120, 90);
    timeBase.setCenterX(60);
    timeBase.setCenterY(48);
    timeBase.setScaleFont(QFont(QStringLiteral("Arial"), 8));
    timeBase.setScaleCode({QStringLiteral("#v=0,1 #d=с #r"), QStringLiteral("#v=0,2 #d=с #s #p"),
                           QStringLiteral("#v=0,5 #d=с #r"), QStringLiteral("#v=1 #d=с #s #p"),
                           QStringLiteral("#v=2 #d=с #r"), QStringLiteral("#v=5 #d=с #s #p"),
                           QStringLiteral("#v=10 #d=с #r #f=+1")});
    timeBase.setColor1CirUp(QColor(0xD0, 0xD0, 0xD0));
    timeBase.setColor2CirUp(QColor(0x90, 0x90, 0x90));
    timeBase.setSelectedIndex(4);
    save(knobPicture(timeBase, false), folder + QStringLiteral("/knob_rotated_x4.png"));
    return 0;
}
