#pragma once

#include <QSlider>

// The vertical reference slider: its position is the reference itself, larger upwards, so
// Qt's own keys, wheel and drag move it the way it is drawn; the stretch between 0 and the
// position is drawn highlighted.
class ReferenceTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit ReferenceTrackBar(QWidget* parent = nullptr);

    // The highlighted stretch in widget coordinates (empty at position 0).
    QRect highlightRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
