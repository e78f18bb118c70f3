#pragma once

#include <QSlider>

// The vertical reference slider: its position is the negated reference, so up is positive;
// the stretch between 0 and the position is drawn highlighted.
class ReferenceTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit ReferenceTrackBar(QWidget* parent = nullptr);

    // The highlighted stretch in widget coordinates (empty at position 0).
    QRect highlightRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
