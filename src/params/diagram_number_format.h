#pragma once

#include <QString>

// How a block shows a number: display formats such as "###0.##", "###0.#####;-###0.#####" or
// "##0.##%". '0' is a digit that is always shown, '#' a digit shown only when it matters, '.'
// the locale's decimal separator; a second section after ';' is used for negative numbers
// (without a sign of its own); every other character is shown as it stands.
namespace DiagramNumberFormat {

QString format(double value, const QString& pattern);

} // namespace DiagramNumberFormat
