#pragma once

#include "core/value_type.h"
#include "params/display_units.h"

#include <QString>
#include <QStringList>
#include <optional>

class QDomElement;
class ParameterRow;
class SchemaDocument;
struct DisplayUnits;

// The cells of one tree row as they are made from a parameter element, and typed access to
// the hidden cells.
namespace RowContent {

// Type, caption, unit, default, description, value by type, range, display factor, access:
// everything but the placement. Fails (with *error) on a number that is not a number or a
// number element without DecPl.
bool fill(ParameterRow* row, const QDomElement& element, const DisplayUnits& units, QString* error);
// Unit, default, description, value, range and display factor again, for a new display unit;
// the caption stays as the rules left it.
bool refill(ParameterRow* row, const QDomElement& element, const DisplayUnits& units,
            QString* error);

// Value, default, range and display factor of a number row again, shown with `factor` (a
// factor a selector family chose). False, with the row unchanged as far as it got, when the
// element is no number.
bool showNumber(ParameterRow* row, const QDomElement& element, double factor);

// The element's own text, or empty when it holds elements rather than text.
QString elementValue(const QDomElement& element);
// DecPl of a number element; false when missing or not an integer.
bool decimalPlaces(const QDomElement& element, int* decimals);

// The line a choice row holds in the document: the stored text of a choice row, the indexed
// line of an indexed one (empty when the index names no line).
QString chosenLine(const SchemaDocument& doc, const ParameterRow* row);
// The stored index of an indexed choice row when it names a line of the row's list, else -1.
int chosenIndex(const SchemaDocument& doc, const ParameterRow* row);
// Whether an indexed choice row holds the line `line` of its own list: its stored index is
// that line's position (the first, should two read alike).
bool holdsLine(const SchemaDocument& doc, const ParameterRow* row, const QString& line);

// Typed facts of the row, read from its record (row_record.h), never from the cells.
ValueType type(const ParameterRow* row);
// The value type an element's Type attribute gives.
ValueType type(const QDomElement& element);
QString name(const ParameterRow* row);
// Display factor; 1.0 until one is set.
double factor(const ParameterRow* row);
// The unit cell and the kind of unit it shows (speed, angle or neither), kept together.
void setUnit(ParameterRow* row, const QString& unit, std::optional<UnitKind> kind);
// The same for a unit of the program's own tables, its kind found from them.
void setUnit(ParameterRow* row, const QString& unit);
std::optional<UnitKind> unitKind(const ParameterRow* row);
// Whether a factor was set for the row (by its unit or by a rule).
bool hasFactor(const ParameterRow* row);
// Sets the factor in the record and shows it in the hidden factor column.
void setFactor(ParameterRow* row, double factor);
// Choices of a type 2 or 5 row, in order.
QStringList choices(const ParameterRow* row);
// Sets the choices from the items cell text (split lines or the stored ";" form) and shows
// that text in the hidden items column.
void setChoices(ParameterRow* row, const QString& cellItems);
// A number of a number row in display units as the row shows it: rounded to the row's
// decimals (DecPl), so that read-back noise never reaches a cell, compare or export. The
// document keeps the exact value.
QString numberText(const ParameterRow* row, double shown);

// Decimals shown by the monitor tree: DecPl, or -1 when the element had none.
int shownDecimals(const ParameterRow* row);

} // namespace RowContent
