#pragma once

#include "params/row_look.h"
#include "params/tree_columns.h"

#include <QString>
#include <optional>

struct EditorContext;

// Rows whose caption, unit and display factor depend on a selector parameter: analog inputs,
// reference steps, acceleration limits, analog and pulse outputs, comparator functions, and
// the speed-valued settings. A family is named by its selector element.
namespace DependentRules {

bool isSelector(const QString& name);

// Whether the dependent rows' shown numbers stay as they are (after an edit of the selector)
// or are shown again with the family's factor (after a unit change re-made them).
enum class Values { Keep, Reshow };

// How the rows of one selector's family should look for what the selector holds in the
// document now; nullopt when the rule leaves them as they are (no such selector, a choice
// without a case where the family keeps its rows, or no factor for this power size).
std::optional<FamilyLook> look(const EditorContext& ctx, const QString& selector, Values values);
// The speed-valued settings (TR_UPmax1.., TR_DOWNmax1.., ZI_Nr_2zone1..) in the speed unit.
FamilyLook speedSettingsLook(const EditorContext& ctx);

// The family of one selector (`Control_VIN1`, `AOUT_DAC2`, `FUNC3_Val`, ...).
void apply(EditorContext& ctx, TreeKind kind, const QString& selector);
// Every family, and the speed-valued settings, as after a build.
void applyAll(EditorContext& ctx, TreeKind kind);
// Every family again after the display units changed: the rows a family presents are shown
// anew with the family's unit and factor (value, default and range), so that what they show
// and what an entry stores agree.
void applyAfterUnitChange(EditorContext& ctx, TreeKind kind);

// The output factor a commit uses for AOUT_KDACn, IMPOUT_KPOn and FUNCi_Level/_Hyst; false
// for other rows or before a rule has chosen one.
bool outputFactor(const EditorContext& ctx, const QString& rowName, double* factor);

// The reference entry of an analog or pulse output's factor table for the current reference
// mode; false when the power size is out of range.
bool analogReferenceFactor(const EditorContext& ctx, double* factor);
bool pulseReferenceFactor(const EditorContext& ctx, double* factor);

} // namespace DependentRules
