#include "gui/scope/osc_scale_field.h"

#include "core/number_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <cmath>

OscScaleField::OscScaleField(const QString& pattern, const QString& text, QWidget* parent)
    : QLineEdit(parent) {
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    connect(this, &QLineEdit::textEdited, this, &OscScaleField::take);
    setValueText(text);
}

double OscScaleField::parse(const QString& text) {
    bool ok = false;
    const double v = NumberText::toNumber(text.trimmed(), &ok);
    if (!ok || text.trimmed().isEmpty() || !std::isfinite(v) || v <= 0)
        return 0.0;
    return v;
}

bool OscScaleField::setValueText(const QString& text) {
    const double v = parse(text);
    if (v <= 0)
        return false;
    m_validText = text;
    setText(text);
    if (v != m_value) {
        m_value = v;
        emit valueChanged(v);
    }
    return true;
}

void OscScaleField::take(const QString& text) {
    // "0" on the way to "0,5" is not refused yet; only what is left in the field is.
    const double v = parse(text);
    if (v <= 0)
        return;
    m_validText = text;
    if (v != m_value) {
        m_value = v;
        emit valueChanged(v);
    }
}

void OscScaleField::settle() {
    if (parse(text()) > 0)
        return;
    QApplication::beep();
    setText(m_validText);
}

void OscScaleField::focusOutEvent(QFocusEvent* event) {
    settle();
    QLineEdit::focusOutEvent(event);
}

void OscScaleField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        settle();
    QLineEdit::keyPressEvent(event);
}
