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
// Angles are degrees: 0 points straight up from the centre (X, Y), positive turns to the
// left. The point at angle a and radius r is (X - r sin a, Y - r cos a).
class OscKnob : public QWidget {
    Q_OBJECT
public:
    explicit OscKnob(QWidget* parent = nullptr);
    ~OscKnob() override;

    int X() const { return m_x; }
    void SetX(int value);
    int Y() const { return m_y; }
    void SetY(int value);
    int RCirDown() const { return m_rCirDown; }
    void SetRCirDown(int value);
    int RCirUp() const { return m_rCirUp; }
    void SetRCirUp(int value);
    int RScaleIn() const { return m_rScaleIn; }
    void SetRScaleIn(int value);
    int RScaleOut() const { return m_rScaleOut; }
    void SetRScaleOut(int value);
    int RScaleOutSm() const { return m_rScaleOutSm; }
    void SetRScaleOutSm(int value);
    int RCursorIn() const { return m_rCursorIn; }
    void SetRCursorIn(int value);
    int HCursor() const { return m_hCursor; }
    void SetHCursor(int value);

    QColor color() const { return m_color; }
    void setColor(const QColor& value);
    QColor ColorSelect() const { return m_colorSelect; }
    void SetColorSelect(const QColor& value);
    QColor Color1CirDown() const { return m_color1CirDown; }
    void SetColor1CirDown(const QColor& value);
    QColor Color2CirDown() const { return m_color2CirDown; }
    void SetColor2CirDown(const QColor& value);
    QColor Color1CirUp() const { return m_color1CirUp; }
    void SetColor1CirUp(const QColor& value);
    QColor Color2CirUp() const { return m_color2CirUp; }
    void SetColor2CirUp(const QColor& value);
    QColor ColorScale() const { return m_colorScale; }
    void SetColorScale(const QColor& value);
    QColor ColorScaleSm() const { return m_colorScaleSm; }
    void SetColorScaleSm(const QColor& value);
    QColor ColorCursor() const { return m_colorCursor; }
    void SetColorCursor(const QColor& value);
    QColor ColorCursorMove() const { return m_colorCursorMove; }
    void SetColorCursorMove(const QColor& value);

    double AngleStartScale() const { return m_angleStartScale; }
    void SetAngleStartScale(double value);
    double AngleStopScale() const { return m_angleStopScale; }
    void SetAngleStopScale(double value);
    double Angle() const { return m_angle; }
    // Clamped to the scale, then the position at or clockwise of it is selected.
    void SetAngle(double value);
    double AngleCursor() const { return m_angleCursor; }
    void SetAngleCursor(double value);
    double AngleFillCirDown() const { return m_angleFillCirDown; }
    void SetAngleFillCirDown(double value);
    double AngleFillCirUp() const { return m_angleFillCirUp; }
    void SetAngleFillCirUp(double value);

    bool CaptionDimHide() const { return m_captionDimHide; }
    void SetCaptionDimHide(bool value);
    bool CaptionAvtoCenter() const { return m_captionAvtoCenter; }
    void SetCaptionAvtoCenter(bool value);
    bool HintAvtoSet() const { return m_hintAvtoSet; }
    void SetHintAvtoSet(bool value);
    // Face and size of the scale labels; the size is their height in pixels.
    QFont Font() const { return m_font; }
    void SetFont(const QFont& value);

    QStringList ScaleCode() const { return m_scaleCode; }
    // Rebuilds the knob and selects again by the current angle.
    void SetScaleCode(const QStringList& lines);
    OscKnobLabel* Caption() const { return m_caption; }
    // Links a drop-down list (nullptr unlinks); its items become the positions. The knob
    // forgets the list when the list is destroyed.
    QComboBox* ComboBoxSelect() const { return m_combo; }
    void SetComboBoxSelect(QComboBox* box);

    int IndexSelectData() const { return m_index; }
    // Ignored outside the positions or when unchanged; not limited by IndexMaxEnable.
    void SetIndexSelectData(int index);
    int IndexMaxEnable() const { return m_indexMaxEnable; }
    // Positions from this index on are grey and cannot be selected; values outside
    // 1..positions-1 mean all positions are enabled (-1).
    void SetIndexMaxEnable(int index);

    const OscKnobPositions& OscKnobData() const { return m_positions; }
    double CurValueReal() const { return current().realValue; }
    double CurAngle() const { return current().angle; }
    double CurValue() const { return current().value; }
    double CurExp() const { return current().exponent; }
    QString CurDimension() const { return current().dimension; }
    QString CurHint() const { return current().hint; }

    bool IsHovered() const { return m_hovered; }
    bool IsDragging() const { return m_dragging; }
    // The prepared background: body, scale marks and labels.
    const QImage& Background() const { return m_background; }

signals:
    // A selection was made by the user or through IndexSelectData/Angle.
    void OnChange();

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
    void Rebuild();
    // Caption, hints and linked list follow the selection; then the control is redrawn.
    void Refresh();
    void SelectByAngle(double angle);
    void SelectByPointer(const QPoint& pos);
    // Moves to index limited to the enabled positions, as the keys and the wheel do.
    void StepTo(int index);
    void Select(int index);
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
    bool m_captionAvtoCenter = true;
    bool m_hintAvtoSet = true;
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
