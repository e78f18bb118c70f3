#pragma once

#include <QAbstractButton>

// A two-position switch: a captioned slide that the user flips on or off. A click reports
// switchedOn or switchedOff; setOn() only shows a state (the drive's, as it is known).
class TwoPositionSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit TwoPositionSwitch(const QString& caption, QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on);

    QSize sizeHint() const override;
    // The caption is never cut: a panel too small for it is scrolled, not squeezed.
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void switchedOn();
    void switchedOff();

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
};
