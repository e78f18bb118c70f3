#pragma once

#include "params/display_units.h"
#include "params/tree_columns.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

struct EditorContext;

// What a dependent row should look like after its selector changed. The rules make looks
// from the document and the window's units alone; RowLooks::apply is the one place that puts
// them on the rows.

// How a dependent row's value column follows its new look.
enum class ValueShow {
    Keep,        // as it is, until the row is next brought up to date
    Reshow,      // value, default and range of the stored number shown with the new factor
    StoredTimes, // the stored number times the factor, rounded to DecPl
    Fixed,       // `fixedText`
};

struct RowLook {
    QString name;
    std::optional<QString> caption;
    std::optional<QString> unit;
    std::optional<UnitKind> unitKind; // what `unit` is: unset for a unit of no kind
    std::optional<double> factor;     // unset: the row keeps the factor it has
    std::optional<bool> readOnly;
    ValueShow value = ValueShow::Keep;
    QString fixedText;
    // Shown value and default become the stored number times this, to two decimals: a level
    // the drive compares in hundredths of a rated value.
    std::optional<double> convert;
};

// The choices a row offers for what its selector chose (a comparator's evaluation).
struct ChoiceLook {
    QString name;
    QStringList choices;
    QString value;               // empty: the value stays
    bool valueIsDefault = false; // the value is also shown as the row's default
};

// Where a family's factor is kept for the commit: the input families' (analog inputs,
// reference steps, acceleration limits) or the output families' (analog and pulse outputs,
// comparators).
enum class FactorMemory { None, Input, Output };

struct FamilyLook {
    QVector<RowLook> rows;
    std::optional<ChoiceLook> choice;
    FactorMemory memory = FactorMemory::None;
    QString memoryKey;

    const RowLook* row(const QString& name) const {
        for (const RowLook& r : rows) {
            if (r.name == name)
                return &r;
        }
        return nullptr;
    }
};

namespace RowLooks {

// Puts the look on the rows of one tree (rows the tree lacks are passed over), keeps the
// family's factor (its first row's after the look) for the commit, and stores what the
// read-only marks and a changed choice put into the document.
void apply(EditorContext& ctx, TreeKind kind, const FamilyLook& look);

} // namespace RowLooks
