#pragma once

class QTreeView;
class XlsWorkbook;

// A tree view as a table in a workbook, starting at the given row (from 0) in column A: a
// header row with the captions of the visible columns in the order they are shown, then every
// row of the tree in tree order as if every group were open. The first column is indented by
// level; header cells are bold; every cell of the table has thin lines around it. The columns
// get the widths they have on screen. Returns the number of rows written.
int exportTree(const QTreeView& tree, XlsWorkbook& book, int firstRow);
