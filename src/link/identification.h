#pragma once

#include "core/schema_types.h"

#include <QString>
#include <QVector>

// The drive's identification: seven registers of text, two characters each, low byte first.
namespace Identification {

constexpr int RegisterCount = 7;

enum class Result { Match, WrongType, WrongSize };

// A register with a zero byte adds nothing.
QString text(const QVector<int>& registers);
// Compares the text with the schema: characters 1-3 the type, 5-7 the size code.
// A power size without a size code never matches.
Result check(const QString& text, SchemaType schemaType, int powerSize);

QString wrongTypeMessage();
QString wrongSizeMessage();
// The register map has no usable "SoftRelease1", so the drive cannot be asked who it is.
QString noReleaseMessage();

} // namespace Identification
