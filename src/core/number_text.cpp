#include "number_text.h"

#include <QLocale>
#include <climits>
#include <cmath>

namespace NumberText {

QString fromNumber(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'g', 15);
    if (locale.decimalPoint() == QLatin1Char(','))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    else
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

double toNumber(const QString& text, bool* ok) {
    if (ok)
        *ok = true;
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    QLocale locale;
    if (locale.decimalPoint() == QLatin1Char(','))
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    else
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Group separators would make "1,5" mean fifteen in a point locale; they never occur in
    // numbers we write, so refuse them.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool converted = false;
    double value = locale.toDouble(t, &converted);
    if (!converted) {
        // Exponent forms such as "1.5e-05" written by another locale still read.
        value = QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')),
                                      &converted);
    }
    if (ok)
        *ok = converted;
    return converted ? value : 0.0;
}

double toNumberOrZero(const QString& text) {
    return toNumber(text, nullptr);
}

QString bitsToText(qint32 value, int n) {
    QString text;
    for (int i = 0; i < n; ++i) {
        const qint32 bit = value & static_cast<qint32>(1u << i);
        text.prepend(bit > 0 ? QLatin1Char('1') : QLatin1Char('0'));
    }
    return text;
}

double roundHalfEven(double value) {
    return std::nearbyint(value);
}

double roundHalfEven(double value, int decimals) {
    if (decimals <= 0)
        return std::nearbyint(value);
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Values such as 2.675 are not exact in binary; decide halves on the decimal text so that
    // what the user sees as a half is treated as one.
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    if (std::fabs(fraction - 0.5) < 1e-9)
        return std::nearbyint(std::trunc(scaled) + std::copysign(0.5, scaled)) / scale;
    return std::round(scaled) / scale;
}

int exactInt(double value, bool* ok) {
    // Comparisons are false for NaN, so it fails with the fractions.
    const bool fits =
        value >= double(INT_MIN) && value <= double(INT_MAX) && value == std::floor(value);
    *ok = fits;
    return fits ? static_cast<int>(value) : 0;
}

int saturatedInt(double value, int fallback) {
    if (std::isnan(value))
        return fallback;
    const double r = std::round(value);
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= -double(INT_MAX))
        return -INT_MAX;
    return static_cast<int>(r);
}

} // namespace NumberText
