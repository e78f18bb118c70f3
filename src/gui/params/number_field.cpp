#include "gui/params/number_field.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace NumberField {

QLineEdit* create(QWidget* parent, int decimals) {
    auto* edit = new QLineEdit(parent);
    const QString fraction =
        decimals > 0 ? QStringLiteral("([.,]\\d{0,%1})?").arg(decimals) : QString();
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[+-]?\\d*") + fraction), edit));
    return edit;
}

} // namespace NumberField
