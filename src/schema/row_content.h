#pragma once

#include <QString>

class QDomElement;
class QTreeWidgetItem;
struct DisplayUnits;

// The cells of one tree row as they are made from a parameter element, and typed access to
// the hidden cells.
namespace RowContent {

// Type, caption, unit, default, description, value by type, range, display factor, access:
// everything but the placement. Fails (with *error) on a number that is not a number or a
// number element without DecPl.
bool fill(QTreeWidgetItem* row, const QDomElement& element, const DisplayUnits& units,
          QString* error);
// Unit, default, description, value, range and display factor again, for a new display unit;
// the caption stays as the rules left it.
bool refill(QTreeWidgetItem* row, const QDomElement& element, const DisplayUnits& units,
            QString* error);

// Value, default, range and display factor of a number row again, shown with `factor` (a
// factor a selector family chose). False, with the row unchanged as far as it got, when the
// element is no number.
bool showNumber(QTreeWidgetItem* row, const QDomElement& element, double factor);

// The element's own text, or empty when it holds elements rather than text.
QString elementValue(const QDomElement& element);
// DecPl of a number element; false when missing or not an integer.
bool decimalPlaces(const QDomElement& element, int* decimals);

int type(const QTreeWidgetItem* row);
QString name(const QTreeWidgetItem* row);
// Display factor; 1.0 when the cell is empty.
double factor(const QTreeWidgetItem* row);
void setFactor(QTreeWidgetItem* row, double factor);
// Decimals shown by the monitor tree: DecPl, or -1 when the element had none.
int shownDecimals(const QTreeWidgetItem* row);

} // namespace RowContent
