#include "gui/windows/tree_export.h"

#include "xls/xls_writer.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QVector>
#include <algorithm>

namespace {

// Pixels per character of the sheet's default font, for the column widths.
constexpr double pixelsPerCharacter = 7.0;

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

int exportTree(const QTreeView& tree, XlsWorkbook& book, int firstRow) {
    const QAbstractItemModel* model = tree.model();
    if (!model)
        return 0;
    const QHeaderView* header = tree.header();
    QVector<int> columns; // logical indexes in the order shown
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !tree.isColumnHidden(logical))
            columns.append(logical);
    }
    for (int i = 0; i < columns.size(); ++i) {
        setGridCell(book, firstRow, i, model->headerData(columns[i], Qt::Horizontal).toString(),
                    true, -1);
        book.setColumnWidth(i, tree.columnWidth(columns[i]) / pixelsPerCharacter);
    }
    // The tree's position column carries the branches: its text is indented by level.
    const int treeColumn = columns.indexOf(tree.treePosition() < 0 ? 0 : tree.treePosition());
    int row = firstRow + 1;
    // Every row depth first, collapsed groups included.
    struct Pending {
        QModelIndex index;
        int depth;
    };
    QVector<Pending> stack;
    for (int r = model->rowCount() - 1; r >= 0; --r)
        stack.append({model->index(r, 0), 0});
    while (!stack.isEmpty()) {
        const Pending item = stack.takeLast();
        for (int i = 0; i < columns.size(); ++i)
            setGridCell(book, row, i, item.index.siblingAtColumn(columns[i]).data().toString(),
                        false, i == treeColumn ? std::min(item.depth, 15) : -1);
        ++row;
        for (int r = model->rowCount(item.index) - 1; r >= 0; --r)
            stack.append({model->index(r, 0, item.index), item.depth + 1});
    }
    return row - firstRow;
}
