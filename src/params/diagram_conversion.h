#pragma once

#include <QString>
#include <QStringList>

// Turning document values into what the diagram and the tree show, and telling the user
// about a value that does not convert.
namespace DiagramConversion {

// A stored number; empty text reads 0. False with *error when the text is not a number.
bool toNumber(const QString& text, double* value, QString* error);
// The item at a stored index; empty text reads index 0. False with *error when the text is no
// integer or the index is outside the items.
bool itemAt(const QString& indexText, const QStringList& items, QString* item, QString* error);
// The two messages of a failed conversion: the error, then the error with the caption of the
// row it happened in.
void reportFailure(const QString& error, const QString& caption);

} // namespace DiagramConversion
