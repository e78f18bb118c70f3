#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/schema_types.h"

// The parameter blocks of the diagram page: their rows, and what each schema type removes,
// refreshes and renames. Pure data: the page builds, refreshes and stores by these tables; where
// the blocks stand is the layout data (diagram_layout.h).
namespace DiagramBlocks {

constexpr int Count = 18;
constexpr int ExpandedWidth = 142;
constexpr int CollapsedSize = 21;

// Which document value a row shows and how an edit of it is stored.
enum class RowKind {
    NumberPerSet,    // row name + active set, a number
    IndexListPerSet, // row name + active set, the index of an item
    NumberCommon,    // row name, a number
    ValueListCommon, // row name, the item's text
};

// Display factor of a per-set number: display value = stored value x factor.
enum class Factor { None, Speed, Angle };

// How an edit in a block enters the document.
enum class StoreRule {
    CommonNumbers, // the text read as a number, under the row name
    CommonTexts,   // the text as entered, under the row name
    Nothing,       // rows without a document value: an edit is dropped
    PerSet,        // under row name + active set
    PerSetDerived, // the same, then the values derived from the edited one
};

struct RowDef {
    const char* name;
    const char* caption;
    RowKind kind;
    Factor factor;
    const char* format; // display format of a number
    int decimals;       // decimals of the number editor
    double minimum;     // NaN: none
    double maximum;     // NaN: none
    bool readOnly;
    const char* items;    // ";"-separated choices of a list
    const char* formText; // what the row shows before its first refresh
    const char* hint;
};

struct BlockDef {
    int number;
    const char* panel;
    const char* header;
    StoreRule store;
    const RowDef* rows;
    int rowCount;
};

// Block 1..Count; nullptr outside.
const BlockDef* block(int number);
// The block holding a row of that name, 0 when none does.
int blockOfRow(const QString& rowName);

// Rows a schema type removes from its blocks for the life of the window.
QStringList removedRows(SchemaType type);
// Blocks refreshed for a schema type, in refresh order.
QList<int> refreshedBlocks(SchemaType type);
// A row's hint as the type shows it.
QString hint(SchemaType type, const RowDef& row);

} // namespace DiagramBlocks
