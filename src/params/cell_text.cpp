#include "params/cell_text.h"

#include "core/number_text.h"

#include <QLocale>
#include <cmath>

namespace CellText {

QString number(double value) {
    if (!std::isfinite(value))
        return QString();
    // 15 significant digits are all a double carries reliably.
    double clean = QString::number(value, 'g', 15).toDouble();
    if (clean == 0.0)
        clean = 0.0; // no "-0"
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(clean, 'f', QLocale::FloatingPointShortest);
}

double roundTo(double value, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 15)
        decimals = 15;
    return NumberText::roundHalfEven(value, decimals);
}

QString splitItems(const QString& items) {
    QString text = items;
    text.replace(QLatin1Char(';'), QLatin1Char('\n'));
    text.append(QLatin1Char('\n'));
    return text;
}

QStringList choiceLines(const QString& cellItems) {
    if (cellItems.isEmpty())
        return {};
    if (cellItems.contains(QLatin1Char('\n'))) {
        QStringList lines = cellItems.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    return cellItems.split(QLatin1Char(';'));
}

QString itemLine(const QString& items, int index) {
    const QStringList lines = choiceLines(splitItems(items));
    return index >= 0 && index < lines.size() ? lines.at(index) : QString();
}

namespace {

struct ChoiceRange {
    const char* items;
    const char* range;
};

const ChoiceRange choiceRanges[] = {
    {"Выкл;Вкл", "Вкл / Выкл"},
};

} // namespace

QString choiceRange(const QString& items) {
    for (const ChoiceRange& c : choiceRanges) {
        if (items == QString::fromUtf8(c.items))
            return QString::fromUtf8(c.range);
    }
    return QString();
}

namespace {

QString dateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString timeFormat() {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.simplified();
}

} // namespace

QString dateText(const QDate& date) {
    return date.isValid() ? QLocale().toString(date, dateFormat()) : QString();
}

QDate toDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    const QLocale locale;
    QDate date = locale.toDate(t, dateFormat());
    if (date.isValid())
        return date;
    date = locale.toDate(t, QLocale::ShortFormat);
    if (date.isValid()) {
        // A two-digit year reads as 19xx; files are younger than that.
        if (date.year() < 1970)
            date = date.addYears(100);
        return date;
    }
    date = locale.toDate(t, QLocale::LongFormat);
    if (date.isValid())
        return date;
    return QDate::fromString(t, Qt::ISODate);
}

QString timeText(const QTime& time) {
    return time.isValid() ? QLocale().toString(time, timeFormat()) : QString();
}

QTime toTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QTime();
    const QLocale locale;
    QTime time = locale.toTime(t, timeFormat());
    if (!time.isValid())
        time = locale.toTime(t, QLocale::ShortFormat);
    if (!time.isValid())
        time = QTime::fromString(t, Qt::ISODate);
    return time;
}

} // namespace CellText
