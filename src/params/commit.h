#pragma once

#include "params/tree_columns.h"

#include <QString>

class ParameterRow;
struct EditorContext;

namespace Commit {

// CommitValue: the value enters the row and the document in stored units, and every rule
// that follows from the change runs. Only an edit in the tree (CommitFrom::User) may go to the
// drive or mark the row edited. False, with *error, when there is no such row or a number
// cannot be read; nothing is stored then.
bool commitValue(EditorContext& ctx, TreeKind kind, const QString& name, CommitFrom from,
                 const QString& value, QString* error = nullptr);

// The same for a number entered in the row's shown units: it is taken as it is, never through
// a text of it. False, with *error, for a row that is not a number row.
bool commitNumber(EditorContext& ctx, TreeKind kind, const QString& name, CommitFrom from,
                  double shown, QString* error = nullptr);

// The same for a value as a document stores it (another schema's, to be taken over): a number
// in stored units, the index of an indexed choice, the text of every other type. It goes
// through the same steps as an entry shown in this tree's units would.
bool commitStored(EditorContext& ctx, TreeKind kind, const QString& name, CommitFrom from,
                  const QString& stored, QString* error = nullptr);

// A value the drive sent is in the document (exactly as it came): the rows and the reference
// follow it (captions, units, factors, choices, the reference's limit), as after any refresh,
// but no parameter is computed or reset from it: the drive's other values arrive as it holds
// them. Nothing is sent or marked. False when the parameter tree has no such value row.
bool followDriveValue(EditorContext& ctx, const QString& name);

// The factor between stored and shown values of a number row: the output factor of an output
// or comparator row, else the row's display factor cell.
double displayFactor(const EditorContext& ctx, const ParameterRow* row);

// Snaps v to a multiple of step, halves to the even multiple.
double snapToStep(double v, double step);

} // namespace Commit
