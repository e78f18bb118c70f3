#pragma once

#include <QLineEdit>

// A channel's "Масштаб:" field: units of the variable per volt, a positive number with a
// decimal comma. Keys the pattern refuses beep. An empty or zero entry is refused when the
// field is left: the last valid value comes back, with a beep, so the scale never divides by
// zero.
class OscScaleField : public QLineEdit {
    Q_OBJECT
public:
    // pattern: the accepted text, e.g. "[0-9]+,?[0-9]*".
    OscScaleField(const QString& pattern, const QString& text, QWidget* parent = nullptr);

    // The last valid value.
    double value() const { return m_value; }
    // The text of the last valid value.
    QString validText() const { return m_validText; }
    // A text from outside (a restored setting): taken when valid, else the field keeps its
    // value. Returns whether it was taken.
    bool setValueText(const QString& text);

    // Text of a positive value, or 0 when the text gives none.
    static double parse(const QString& text);

signals:
    void valueChanged(double value);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void take(const QString& text);
    void settle();

    double m_value = 0.0;
    QString m_validText;
};
