#pragma once

#include "params/display_units.h"
#include "params/tree_columns.h"

struct EditorContext;

namespace UnitChange {

// ApplyUnitChange: for the parameter tree re-reads the units and the reference mode and
// applies the reference rules (the factor before becomes the previous one); then re-makes
// every row of the tree's section whose value is shown in the changed kind of unit, and the
// output rows that show the reference.
void applyUnitChange(EditorContext& ctx, TreeKind kind, UnitKind unitKind);

// The document's Units_Nr or Units_Ar changed from outside the tree (a receive): both trees
// are re-made in the units it names. Nothing happens when the units are those shown.
void followDocumentUnits(EditorContext& ctx);

} // namespace UnitChange
