#pragma once

#include <QString>

class ParameterTreeModel;
class QDomElement;
struct DisplayUnits;
struct EditorContext;

namespace ParamTreeBuilder {

// Rows go at most this many levels deep (a top-level row is level 1). Real schemas use a
// handful; a chain of thousands would overflow the stack of every recursive walk over the
// tree (layout, expanding all).
constexpr int MaxRowDepth = 64;

// AddParamRow: one row from one element, placed by Parent, Prev or Next (first that is
// present). Elements without Type are skipped (true). Fails when a number cannot be made, the
// named row does not exist yet or the row would lie deeper than MaxRowDepth.
bool addParamRow(ParameterTreeModel* tree, const QDomElement& element, const DisplayUnits& units,
                 QString* error);

// BuildMonitorTree: rows for the body's children from Monitor through HardRelease.
bool buildMonitorTree(EditorContext& ctx, QString* error);
// BuildMainTree: rows for the body's children after Init, then every dependent family.
bool buildMainTree(EditorContext& ctx, QString* error);

// Reads Units_Nr and Units_Ar into the context; previous factors become 1.0.
void readUnits(EditorContext& ctx);

} // namespace ParamTreeBuilder
