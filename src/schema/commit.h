#pragma once

#include "schema/tree_columns.h"

#include <QString>

class QTreeWidgetItem;
struct EditorContext;

namespace Commit {

// CommitValue: the value enters the row and the document in stored units, and every rule
// that follows from the change runs. Only an edit in the tree (CommitFrom::User) may go to the
// drive or mark the row edited. False, with *error, when there is no such row or a number
// cannot be read; nothing is stored then.
bool commitValue(EditorContext& ctx, TreeKind kind, const QString& name, CommitFrom from,
                 const QString& value, QString* error = nullptr);

// The factor between stored and shown values of a number row: the output factor of an output
// or comparator row, else the row's display factor cell.
double displayFactor(const EditorContext& ctx, const QTreeWidgetItem* row);

// Snaps v to a multiple of step, halves to the even multiple.
double snapToStep(double v, double step);

} // namespace Commit
