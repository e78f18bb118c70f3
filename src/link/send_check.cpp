#include "send_check.h"

#include "core/codecs.h"
#include "core/number_text.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "core/template_limits.h"

#include <QDomElement>
#include <QStringList>
#include <cmath>
#include <optional>

namespace SendCheck {

namespace {

std::optional<double> tighter(std::optional<double> a, std::optional<double> b, bool lower) {
    if (!a)
        return b;
    if (!b)
        return a;
    return lower ? std::max(*a, *b) : std::min(*a, *b);
}

// Why the value is not one of the lists' choices (the file's and the template's, the shorter
// decides); empty when it is.
QString listRefusal(const QDomElement& e, const TemplateLimits::Entry* entry, const QString& text,
                    double value) {
    const ValueType type =
        entry ? entry->type : ValueTypes::fromCode(e.attribute(QStringLiteral("Type")).toInt());
    if (!ValueTypes::isChoice(type))
        return {};
    QStringList items = TemplateLimits::itemsOf(e.attribute(QStringLiteral("Items")));
    if (entry && !entry->items.isEmpty() && (items.isEmpty() || entry->items.size() < items.size()))
        items = entry->items;
    if (items.isEmpty())
        return {};
    if (type == ValueType::IndexedChoice) {
        if (value < 0 || value > items.size() - 1 || value != std::floor(value))
            return QStringLiteral("значение %1 вне списка из %2 вариантов (0 … %3)")
                .arg(NumberText::fromNumber(value))
                .arg(items.size())
                .arg(items.size() - 1);
        return {};
    }
    if (!items.contains(text.trimmed()))
        return QStringLiteral("значение \"%1\" не из списка (%2)")
            .arg(text.left(40), items.join(QStringLiteral("; ")));
    return {};
}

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
                SchemaType schemaType, const TemplateLimits* limits) {
    if (!doc.contains(row.name2))
        return {};
    const QString text = doc.value(row.name2);
    bool ok = false;
    const double value = NumberText::toNumber(text, &ok);
    if (!ok || text.trimmed().isEmpty() || !std::isfinite(value))
        return QStringLiteral("значение \"%1\" не является числом").arg(text.left(40));
    const QDomElement e = doc.element(row.name2);
    const TemplateLimits::Entry* entry = limits ? limits->find(row.name2) : nullptr;
    const std::optional<double> min =
        tighter(limit(e, "Min"), entry ? entry->min : std::nullopt, true);
    const std::optional<double> max =
        tighter(limit(e, "Max"), entry ? entry->max : std::nullopt, false);
    if ((min && below(value, *min)) || (max && below(-value, -*max))) {
        return QStringLiteral("значение %1 вне допустимых пределов (%2 … %3)")
            .arg(NumberText::fromNumber(value),
                 min ? NumberText::fromNumber(*min) : QStringLiteral("-∞"),
                 max ? NumberText::fromNumber(*max) : QStringLiteral("∞"));
    }
    QString notListed = listRefusal(e, entry, text, value);
    if (!notListed.isEmpty())
        return notListed;
    const bool fits =
        lowRow ? Codec::fitsPair(value, *lowRow)
               : Codec::fitsSingle(value / Codec::speedFactor(row.name2, schemaType), row);
    if (!fits)
        return QStringLiteral("значение %1 не помещается в регистр")
            .arg(NumberText::fromNumber(value));
    return {};
}

QString bitRefusal(const SchemaDocument& doc, const QString& name) {
    if (!doc.contains(name))
        return {};
    const QString text = doc.value(name).trimmed();
    if (text == QLatin1String("0") || text == QLatin1String("1"))
        return {};
    return QStringLiteral("значение \"%1\" не 0 и не 1").arg(text.left(40));
}

QString refusedWriteText(const QString& name, const QString& why) {
    return QStringLiteral("Параметр \"%1\" не записан в ПЧ: %2.").arg(name, why);
}

QString notSentText(const QStringList& names) {
    return QStringLiteral("Параметры не записаны в ПЧ (значение вне допустимых пределов или не "
                          "помещается в регистр):\r") +
           names.join(QStringLiteral(", "));
}

QString notInFileText(const QStringList& names) {
    return QStringLiteral("В файле нет параметров, в ПЧ оставлены их значения:\r") +
           names.join(QStringLiteral(", "));
}

} // namespace SendCheck
