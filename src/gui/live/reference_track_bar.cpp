#include "reference_track_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

ReferenceTrackBar::ReferenceTrackBar(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    setTickPosition(QSlider::TicksBothSides);
}

QRect ReferenceTrackBar::highlightRect() const {
    if (value() == 0 || minimum() >= maximum())
        return {};
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const int span = groove.height() - handle.height();
    const auto pixel = [&](int v) {
        const int clamped = std::clamp(v, minimum(), maximum());
        return groove.top() + handle.height() / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), clamped, span, opt.upsideDown);
    };
    const int a = pixel(0);
    const int b = pixel(value());
    const int width = std::max(4, groove.width() / 2);
    return QRect(groove.center().x() - width / 2, std::min(a, b), width, std::abs(b - a) + 1);
}

void ReferenceTrackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // Styles fill the groove from the minimum up to the handle, which on this bar would show
    // a reverse speed as well; the stretch that means something runs from 0, drawn below.
    const QColor groove = opt.palette.color(QPalette::Window);
    opt.palette.setColor(QPalette::Highlight, groove);
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (tickPosition() != NoTicks)
        opt.subControls |= QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    const QRect stretch = highlightRect();
    if (stretch.isEmpty())
        return;
    QColor c = palette().color(QPalette::Highlight);
    c.setAlpha(140);
    p.fillRect(stretch, c);
}
