#include "app/tree_export.h"

#include "core/xls_writer.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVector>
#include <algorithm>

namespace {

// Pixels per character of the sheet's default font, for the column widths.
constexpr double pixelsPerCharacter = 7.0;

int depthOf(const QTreeWidgetItem* item) {
    int depth = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// indent: the level of a tree-column cell (left aligned), -1 for any other cell.
void setGridCell(XlsWorkbook& book, int row, int column, const QString& text, bool bold,
                 int indent) {
    book.setText(row, column, text);
    XlsWorkbook::CellFormat* f = book.format(row, column);
    if (!f)
        return;
    f->bold = bold;
    f->alignLeft = indent >= 0;
    f->indent = std::max(indent, 0);
    f->borderLeft = f->borderRight = f->borderTop = f->borderBottom = true;
}

} // namespace

int exportTree(const QTreeWidget& tree, XlsWorkbook& book, int firstRow) {
    const QHeaderView* header = tree.header();
    QVector<int> columns; // logical indexes in the order shown
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !tree.isColumnHidden(logical))
            columns.append(logical);
    }
    const QTreeWidgetItem* captions = tree.headerItem();
    for (int i = 0; i < columns.size(); ++i) {
        setGridCell(book, firstRow, i, captions->text(columns[i]), true, -1);
        book.setColumnWidth(i, tree.columnWidth(columns[i]) / pixelsPerCharacter);
    }
    // The tree's position column carries the branches: its text is indented by level.
    const int treeColumn = columns.indexOf(tree.treePosition() < 0 ? 0 : tree.treePosition());
    int row = firstRow + 1;
    // The iterator walks every item depth first, collapsed groups included.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it, ++row) {
        const QTreeWidgetItem* item = *it;
        const int depth = depthOf(item);
        for (int i = 0; i < columns.size(); ++i)
            setGridCell(book, row, i, item->text(columns[i]), false,
                        i == treeColumn ? std::min(depth, 15) : -1);
    }
    return row - firstRow;
}
