#include "send_check.h"

#include "core/codecs.h"
#include "core/number_text.h"
#include "core/register_map.h"
#include "core/schema_document.h"

#include <QDomElement>
#include <QStringList>
#include <cmath>
#include <optional>

namespace SendCheck {

namespace {

std::optional<double> limit(const QDomElement& e, const char* attribute) {
    if (!e.hasAttribute(QLatin1String(attribute)))
        return std::nullopt;
    bool ok = false;
    const double v = NumberText::toNumber(e.attribute(QLatin1String(attribute)), &ok);
    if (!ok || e.attribute(QLatin1String(attribute)).trimmed().isEmpty())
        return std::nullopt;
    return v;
}

// A value the commit clamped in display units comes back with a rounding error of its own.
bool below(double value, double bound) {
    return value < bound - 1e-9 * std::max(1.0, std::abs(bound));
}

} // namespace

QString refusal(const SchemaDocument& doc, const RegisterRow& row, const RegisterRow* lowRow,
                SchemaType schemaType) {
    if (!doc.contains(row.name2))
        return {};
    const QString text = doc.value(row.name2);
    bool ok = false;
    const double value = NumberText::toNumber(text, &ok);
    if (!ok || text.trimmed().isEmpty() || !std::isfinite(value))
        return QStringLiteral("значение \"%1\" не является числом").arg(text.left(40));
    const QDomElement e = doc.element(row.name2);
    const std::optional<double> min = limit(e, "Min");
    const std::optional<double> max = limit(e, "Max");
    if ((min && below(value, *min)) || (max && below(-value, -*max))) {
        return QStringLiteral("значение %1 вне допустимых пределов (%2 … %3)")
            .arg(NumberText::fromNumber(value),
                 min ? NumberText::fromNumber(*min) : QStringLiteral("-∞"),
                 max ? NumberText::fromNumber(*max) : QStringLiteral("∞"));
    }
    const bool fits =
        lowRow ? Codec::fitsPair(value, *lowRow)
               : Codec::fitsSingle(value / Codec::speedFactor(row.name2, schemaType), row);
    if (!fits)
        return QStringLiteral("значение %1 не помещается в регистр")
            .arg(NumberText::fromNumber(value));
    return {};
}

QString refusedWriteText(const QString& name, const QString& why) {
    return QStringLiteral("Параметр \"%1\" не записан в ПЧ: %2.").arg(name, why);
}

QString notSentText(const QStringList& names) {
    return QStringLiteral("Параметры не записаны в ПЧ (значение вне допустимых пределов или не "
                          "помещается в регистр):\r") +
           names.join(QStringLiteral(", "));
}

} // namespace SendCheck
