#include "two_position_switch.h"

#include <QPainter>
#include <QSignalBlocker>

namespace {
constexpr int TrackWidth = 40;
constexpr int TrackHeight = 18;
constexpr int Gap = 6;
} // namespace

TwoPositionSwitch::TwoPositionSwitch(const QString& caption, QWidget* parent)
    : QAbstractButton(parent) {
    setText(caption);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TwoPositionSwitch::setOn(bool on) {
    const QSignalBlocker block(this);
    setChecked(on);
}

void TwoPositionSwitch::nextCheckState() {
    QAbstractButton::nextCheckState();
    if (isChecked())
        emit switchedOn();
    else
        emit switchedOff();
}

QSize TwoPositionSwitch::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    return {TrackWidth + Gap + fm.horizontalAdvance(text()) + 4,
            std::max(TrackHeight, fm.height()) + 4};
}

void TwoPositionSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool enabled = isEnabled();
    const QRectF track(1, (height() - TrackHeight) / 2.0, TrackWidth, TrackHeight);
    QColor on = enabled ? QColor(0x2e, 0x9d, 0x3a) : pal.color(QPalette::Disabled, QPalette::Mid);
    QColor off = pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Mid);
    p.setPen(QPen(pal.color(QPalette::Dark), 1));
    p.setBrush(isOn() ? on : off);
    p.drawRoundedRect(track, TrackHeight / 2.0, TrackHeight / 2.0);
    const double knob = TrackHeight - 4;
    const double x = isOn() ? track.right() - knob - 2 : track.left() + 2;
    p.setBrush(pal.color(QPalette::Button));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), TrackHeight / 2.0, TrackHeight / 2.0);
    }
    p.setPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(QRect(TrackWidth + Gap, 0, width() - TrackWidth - Gap, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}
