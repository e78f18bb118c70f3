#include "params/diagram_number_format.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace DiagramNumberFormat {

namespace {

struct Section {
    QString prefix;
    QString suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

bool isPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') ||
           c == QLatin1Char(',');
}

Section parse(const QString& text) {
    Section s;
    int first = -1;
    int last = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (isPlaceholder(text.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        s.prefix = text;
        return s;
    }
    s.prefix = text.left(first);
    s.suffix = text.mid(last + 1);
    const QString core = text.mid(first, last - first + 1);
    const int point = core.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? core : core.left(point);
    const QString decimals = point < 0 ? QString() : core.mid(point + 1);
    s.minInteger = integer.count(QLatin1Char('0'));
    s.minDecimals = decimals.count(QLatin1Char('0'));
    s.maxDecimals = s.minDecimals + decimals.count(QLatin1Char('#'));
    return s;
}

// Digits of |value| under the section, or an empty text when they round to zero.
QString digits(double magnitude, const Section& s, bool* zero) {
    const QString fixed = QString::number(magnitude, 'f', s.maxDecimals);
    const int point = fixed.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? fixed : fixed.left(point);
    QString fraction = point < 0 ? QString() : fixed.mid(point + 1);
    *zero = true;
    for (QChar c : fixed) {
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            *zero = false;
    }
    while (fraction.size() > s.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (integer == QLatin1String("0") && s.minInteger == 0)
        integer.clear();
    while (integer.size() < s.minInteger)
        integer.prepend(QLatin1Char('0'));
    if (integer.isEmpty() && fraction.isEmpty())
        integer = QStringLiteral("0");
    return fraction.isEmpty() ? integer : integer + QLocale().decimalPoint() + fraction;
}

} // namespace

QString format(double value, const QString& pattern) {
    if (!std::isfinite(value))
        return QLocale().toString(value);
    const QStringList sections = pattern.split(QLatin1Char(';'));
    const Section positive = parse(sections.at(0));
    const bool negative = value < 0.0;
    const bool ownNegative = negative && sections.size() > 1 && !sections.at(1).isEmpty();
    const Section s = ownNegative ? parse(sections.at(1)) : positive;

    bool zero = false;
    QString body = digits(std::fabs(value), s, &zero);
    if (zero) // a negative value that rounds to nothing is shown as a plain zero
        return positive.prefix + digits(0.0, positive, &zero) + positive.suffix;
    if (negative && !ownNegative)
        body.prepend(QLatin1Char('-'));
    return s.prefix + body + s.suffix;
}

} // namespace DiagramNumberFormat
