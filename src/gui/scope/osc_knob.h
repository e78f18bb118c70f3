#pragma once

#include "scope/osc_knob_scale.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class OscKnob;

// The caption under a knob's pointer. A click on it gives the focus to its knob.
class OscKnobLabel : public QLabel {
    Q_OBJECT
public:
    explicit OscKnobLabel(OscKnob* knob);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    OscKnob* m_knob;
};

// A rotary selector drawn as an instrument knob: a shaded body, a graduated scale with labels
// and a triangular pointer. Each line of the scale code is one position; the selected one is
// exposed as value, exponent, unit text and hint. Operated by dragging, by the arrow, page,
// Home and End keys and by the wheel; it can mirror its selection in a drop-down list.
//
// Angles are degrees: 0 points straight up from the centre (centerX, centerY), positive turns
// to the left. The point at angle a and radius r is (centerX - r sin a, centerY - r cos a).
class OscKnob : public QWidget {
    Q_OBJECT
public:
    explicit OscKnob(QWidget* parent = nullptr);
    ~OscKnob() override;

    int centerX() const { return m_x; }
    void setCenterX(int value);
    int centerY() const { return m_y; }
    void setCenterY(int value);
    int rCirDown() const { return m_rCirDown; }
    void setRCirDown(int value);
    int rCirUp() const { return m_rCirUp; }
    void setRCirUp(int value);
    int rScaleIn() const { return m_rScaleIn; }
    void setRScaleIn(int value);
    int rScaleOut() const { return m_rScaleOut; }
    void setRScaleOut(int value);
    int rScaleOutSm() const { return m_rScaleOutSm; }
    void setRScaleOutSm(int value);
    int rCursorIn() const { return m_rCursorIn; }
    void setRCursorIn(int value);
    int hCursor() const { return m_hCursor; }
    void setHCursor(int value);

    QColor color() const { return m_color; }
    void setColor(const QColor& value);
    QColor colorSelect() const { return m_colorSelect; }
    void setColorSelect(const QColor& value);
    QColor color1CirDown() const { return m_color1CirDown; }
    void setColor1CirDown(const QColor& value);
    QColor color2CirDown() const { return m_color2CirDown; }
    void setColor2CirDown(const QColor& value);
    QColor color1CirUp() const { return m_color1CirUp; }
    void setColor1CirUp(const QColor& value);
    QColor color2CirUp() const { return m_color2CirUp; }
    void setColor2CirUp(const QColor& value);
    QColor colorScale() const { return m_colorScale; }
    void setColorScale(const QColor& value);
    QColor colorScaleSm() const { return m_colorScaleSm; }
    void setColorScaleSm(const QColor& value);
    QColor colorCursor() const { return m_colorCursor; }
    void setColorCursor(const QColor& value);
    QColor colorCursorMove() const { return m_colorCursorMove; }
    void setColorCursorMove(const QColor& value);

    double angleStartScale() const { return m_angleStartScale; }
    void setAngleStartScale(double value);
    double angleStopScale() const { return m_angleStopScale; }
    void setAngleStopScale(double value);
    double angle() const { return m_angle; }
    // Clamped to the scale, then the position at or clockwise of it is selected.
    void setAngle(double value);
    double angleCursor() const { return m_angleCursor; }
    void setAngleCursor(double value);
    double angleFillCirDown() const { return m_angleFillCirDown; }
    void setAngleFillCirDown(double value);
    double angleFillCirUp() const { return m_angleFillCirUp; }
    void setAngleFillCirUp(double value);

    bool captionDimHide() const { return m_captionDimHide; }
    void setCaptionDimHide(bool value);
    bool captionAutoCenter() const { return m_captionAutoCenter; }
    void setCaptionAutoCenter(bool value);
    bool hintAutoSet() const { return m_hintAutoSet; }
    void setHintAutoSet(bool value);
    // Face and size of the scale labels; the size is their height in pixels.
    QFont scaleFont() const { return m_font; }
    void setScaleFont(const QFont& value);

    QStringList scaleCode() const { return m_scaleCode; }
    // Rebuilds the knob and selects again by the current angle.
    void setScaleCode(const QStringList& lines);
    OscKnobLabel* caption() const { return m_caption; }
    // Links a drop-down list (nullptr unlinks); its items become the positions. The knob
    // forgets the list when the list is destroyed.
    QComboBox* comboBoxSelect() const { return m_combo; }
    void setComboBoxSelect(QComboBox* box);

    int selectedIndex() const { return m_index; }
    // Ignored outside the positions or when unchanged; not limited by indexMaxEnable.
    void setSelectedIndex(int index);
    int indexMaxEnable() const { return m_indexMaxEnable; }
    // Positions from this index on are grey and cannot be selected; values outside
    // 1..positions-1 mean all positions are enabled (-1).
    void setIndexMaxEnable(int index);

    const OscKnobPositions& positions() const { return m_positions; }
    double curValueReal() const { return current().realValue; }
    double curAngle() const { return current().angle; }
    double curValue() const { return current().value; }
    double curExp() const { return current().exponent; }
    QString curDimension() const { return current().dimension; }
    QString curHint() const { return current().hint; }

    bool isHovered() const { return m_hovered; }
    bool isDragging() const { return m_dragging; }
    // The prepared background: body, scale marks and labels.
    const QImage& background() const { return m_background; }

signals:
    // A selection was made by the user or through setSelectedIndex/setAngle.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    const OscKnobPosition& current() const;
    void rebuild();
    // Caption, hints and linked list follow the selection; then the control is redrawn.
    void refresh();
    void selectByAngle(double angle);
    void selectByPointer(const QPoint& pos);
    // Moves to index limited to the enabled positions, as the keys and the wheel do.
    void stepTo(int index);
    void select(int index);
    int enabledCount() const;
    void fillComboBox();
    void comboActivated(int index);

    int m_x = 45;
    int m_y = 35;
    int m_rCirDown = 20;
    int m_rCirUp = 12;
    int m_rScaleIn = 20;
    int m_rScaleOut = 26;
    int m_rScaleOutSm = 24;
    int m_rCursorIn = 13;
    int m_hCursor = 4;
    int m_indexMaxEnable = -1;
    QColor m_color;
    QColor m_colorSelect{0xE8, 0xE8, 0xE8};
    QColor m_color1CirDown{0xEB, 0xEB, 0xEB};
    QColor m_color2CirDown{0x84, 0x84, 0x84};
    QColor m_color1CirUp;
    QColor m_color2CirUp;
    QColor m_colorScale{Qt::black};
    QColor m_colorScaleSm;
    QColor m_colorCursor{Qt::red};
    QColor m_colorCursorMove{Qt::red};
    double m_angleStartScale = 130.0;
    double m_angleStopScale = -130.0;
    double m_angle = 130.0;
    double m_angleCursor = 10.0;
    double m_angleFillCirDown = 45.0;
    double m_angleFillCirUp = 225.0;
    bool m_captionDimHide = false;
    bool m_captionAutoCenter = true;
    bool m_hintAutoSet = true;
    QFont m_font;
    QStringList m_scaleCode;
    OscKnobLabel* m_caption = nullptr;
    QPointer<QComboBox> m_combo;
    int m_index = 0;
    OscKnobPositions m_positions;
    QImage m_background;
    bool m_hovered = false;
    bool m_dragging = false;
};
