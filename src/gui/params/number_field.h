#pragma once

class QLineEdit;
class QWidget;

namespace NumberField {

// The number field of the tree's and the diagram blocks' editors: digits, a sign and either
// decimal separator, at most `decimals` decimals. What it holds is read with NumberEntry::read
// (or NumberText) whatever the locale's separator.
QLineEdit* create(QWidget* parent, int decimals);

} // namespace NumberField
