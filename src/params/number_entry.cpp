#include "params/number_entry.h"

#include "core/number_text.h"
#include "params/cell_text.h"
#include "params/row_content.h"

#include <QDomElement>
#include <algorithm>
#include <cmath>

namespace NumberEntry {

NumberEditConfig configFor(const QDomElement& e, double factor) {
    NumberEditConfig c;
    bool ok = false;
    const QString min = e.attribute(QStringLiteral("Min")).trimmed();
    const double minValue = NumberText::toNumber(min, &ok);
    if (!min.isEmpty() && ok) {
        c.minimum = minValue * factor;
        c.hasMinimum = true;
    }
    const QString max = e.attribute(QStringLiteral("Max")).trimmed();
    const double maxValue = NumberText::toNumber(max, &ok);
    if (!max.isEmpty() && ok) {
        c.maximum = maxValue * factor;
        c.hasMaximum = true;
    }
    int decimals = 5;
    if (!RowContent::decimalPlaces(e, &decimals))
        decimals = 5;
    c.decimals = decimals;
    const QString hashes(decimals, QLatin1Char('#'));
    c.displayFormat = QStringLiteral("0.") + hashes + QStringLiteral(";-0.") + hashes;
    return c;
}

QString emptyWarning() {
    return QStringLiteral("Внимание! Поле ввода не может быть пустым. Будет использовано "
                          "минимальное допустимое значение.");
}

QString notANumberMessage(const QString& text) {
    return QStringLiteral("Значение \"%1\" не является числом. Изменение не сохранено.").arg(text);
}

Outcome read(const QString& text, const NumberEditConfig& config, double* value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        // Without a lower limit the smallest value is no sensible stand-in; zero is.
        *value = config.hasMinimum ? config.minimum : std::min(0.0, config.maximum);
        return Outcome::Empty;
    }
    bool ok = false;
    const double v = NumberText::toNumber(t, &ok);
    if (!ok || !std::isfinite(v))
        return Outcome::NotANumber;
    *value = v;
    return Outcome::Number;
}

QString fieldText(const QString& shown, int decimals) {
    bool ok = false;
    const double v = NumberText::toNumber(shown, &ok);
    return ok && !shown.trimmed().isEmpty() ? CellText::number(CellText::roundTo(v, decimals))
                                            : shown;
}

} // namespace NumberEntry
