#pragma once

#include "params/tree_columns.h"

#include <QString>

struct EditorContext;

namespace RowSync {

// SyncRowFromXml: brings one row's value (and the choices of an indexed row) up to date from
// the document. True when the row changed, when there is no row or it is a group, and for
// dates and times; false when the row already showed the document's value.
bool syncRowFromXml(EditorContext& ctx, TreeKind kind, const QString& name);

// The number a number row shows, in display units, with every digit: the stored value times
// the factor the row is shown with. False when there is no such number row or no number.
bool displayNumber(const EditorContext& ctx, TreeKind kind, const QString& name, double* value);

// RefreshMonitorValues: the value cells of the monitor tree, the heading row skipped. The
// monitored values are stored in stored units and shown in the window's units; the
// reference ("Zadanie") in the control panel's reference unit.
void refreshMonitorValues(EditorContext& ctx);

} // namespace RowSync
