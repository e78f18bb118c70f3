#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

// Text forms of the tree's cells: numbers in the running locale's shortest decimal form,
// choice lists, dates and times.
namespace CellText {

// Shortest decimal form in the locale (no exponent, no group separators), after cutting the
// binary noise beyond 15 significant digits: 3 x 0.1 reads "0.3" (or "0,3").
QString number(double value);
// Rounded to `decimals` places, halves to the even neighbour.
double roundTo(double value, int decimals);

// ";" replaced by line breaks and one line break appended: "Выкл;Вкл" -> "Выкл\nВкл\n".
QString splitItems(const QString& items);
// The choices a cell holds, either as split lines or in the stored ";" form.
QStringList choiceLines(const QString& cellItems);
// Line `index` of SplitItems(items); empty when out of range.
QString itemLine(const QString& items, int index);
// The range text a list of choices is shown with, keyed on the list as the document stores
// it (the off/on switch); empty for every other list, whose range cell stays as it is.
QString choiceRange(const QString& items);

// Dates are stored in the locale's short form, widened to a four-digit year so that a file
// reads back to the same day.
QString dateText(const QDate& date);
QDate toDate(const QString& text);
// Times in the locale's long form without the time zone.
QString timeText(const QTime& time);
QTime toTime(const QString& text);

} // namespace CellText
