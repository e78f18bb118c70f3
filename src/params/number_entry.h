#pragma once

#include <QString>

class QDomElement;

// How the number editor of one row is set up, and how what the user typed is read.
struct NumberEditConfig {
    double minimum = -1.7e308;
    double maximum = 1.7e308;
    bool hasMinimum = false;
    bool hasMaximum = false;
    int decimals = 5;
    QString displayFormat;
};

namespace NumberEntry {

// Limits are Min and Max times the row's display factor (unbounded when missing or empty);
// decimals are DecPl, or 5 without it.
NumberEditConfig configFor(const QDomElement& element, double factor);

// The warning shown when the field is left empty.
QString emptyWarning();
// The refusal of a text that is not a number.
QString notANumberMessage(const QString& text);

enum class Outcome { Number, Empty, NotANumber };
// Reads an entry: Number with *value; Empty with *value the row's minimum (0 within the
// limits when the row has no minimum); NotANumber otherwise.
Outcome read(const QString& text, const NumberEditConfig& config, double* value);

// The text a number field opens with: the shown number rounded to the field's decimals, so
// that it is valid input; text that is no number is taken as it is.
QString fieldText(const QString& shown, int decimals);

} // namespace NumberEntry
