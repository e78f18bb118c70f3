#include "params/diagram_conversion.h"

#include "core/message_sink.h"
#include "core/number_text.h"

#include <cmath>

namespace DiagramConversion {

bool toNumber(const QString& text, double* value, QString* error) {
    bool ok = false;
    const double v = text.trimmed().isEmpty() ? 0.0 : NumberText::toNumber(text, &ok);
    if (!text.trimmed().isEmpty() && (!ok || !std::isfinite(v))) {
        *error = QStringLiteral("\"%1\" не является числом").arg(text);
        return false;
    }
    *value = v;
    return true;
}

bool itemAt(const QString& indexText, const QStringList& items, QString* item, QString* error) {
    double index = 0.0;
    if (!toNumber(indexText, &index, error))
        return false;
    if (index != std::floor(index) || index < 0 || index >= items.size()) {
        *error = QStringLiteral("Индекс %1 вне списка значений").arg(indexText.trimmed());
        return false;
    }
    *item = items.at(static_cast<int>(index));
    return true;
}

void reportFailure(const QString& error, const QString& caption) {
    messages().error(QStringLiteral("Ошибка :") + error);
    messages().error(QStringLiteral("Ошибка : ") + error + QLatin1Char('\n') +
                     QStringLiteral("Имя параметра : ") + caption);
}

} // namespace DiagramConversion
