#pragma once

#include <QString>

// The refusals of a compare, the same in the window and on the command line.
namespace CompareTexts {

// Schema B is of another type than A (type codes).
QString otherTypeText(const QString& path, int typeB, int typeA);
QString loadFailedText(const QString& path);

} // namespace CompareTexts
