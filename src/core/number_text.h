#pragma once

#include <QString>

// Number <-> text in the running locale (QLocale()), accepting either decimal separator.
namespace NumberText {

// 15 significant digits, no group separators, the locale's decimal separator.
QString fromNumber(double value);
// Blank text reads 0. On text that does not convert, *ok is false and 0 is returned.
double toNumber(const QString& text, bool* ok = nullptr);
// Same as toNumber, but the caller must check ok; convenience for "reads 0 when bad".
double toNumberOrZero(const QString& text);
// n characters '0'/'1', bit n-1 first.
QString bitsToText(qint32 value, int n);
// Rounds to the nearest integer, ties to even.
double roundHalfEven(double value);
// Rounds to the given number of decimals, ties to even.
double roundHalfEven(double value, int decimals);
// The integral value as an int when it is one that an int holds: *ok is false (and 0 is
// returned) for NaN, infinities, fractions and anything outside the int range.
int exactInt(double value, bool* ok);
// Rounds half away from zero and saturates to -INT_MAX..INT_MAX, so the result can be negated
// safely; NaN gives the fallback.
int saturatedInt(double value, int fallback = 0);

} // namespace NumberText
