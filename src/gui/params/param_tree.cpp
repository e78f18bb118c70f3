#include "gui/params/param_tree.h"

#include "gui/params/row_style_delegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace {

const QColor indentColour(164, 196, 235);
const QColor bandColour(217, 236, 247);

struct ColumnSpec {
    TreeColumn column;
    bool shownInMain;
    bool shownInMonitor;
};

const ColumnSpec columnSpecs[TreeColumnCount] = {
    {clnType, false, false},       {clnName, true, true},    {clnValue, true, true},
    {clnUnit, true, true},         {clnRange, true, false},  {clnDefault, true, false},
    {clnEdited, true, false},      {clnItems, false, false}, {clnXMLName, false, false},
    {clnDescription, true, false}, {clnScale, false, false}, {clnAccess, false, false},
};

} // namespace

ParamTree::ParamTree(ParameterTreeModel* rows, QWidget* parent)
    : QTreeView(parent), m_kind(rows->kind()), m_rows(rows) {
    const TreeKind kind = rows->kind();
    setObjectName(kind == TreeKind::Main ? QStringLiteral("MainTreeList")
                                         : QStringLiteral("MonitorTreeList"));
    setModel(rows);
    for (const ColumnSpec& col : columnSpecs) {
        const bool shown = kind == TreeKind::Main ? col.shownInMain : col.shownInMonitor;
        setColumnHidden(col.column, !shown);
    }
    // The type column is hidden, so the branches are drawn beside the caption.
    setTreePosition(clnName);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setStretchLastSection(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new RowStyleDelegate(this, this));

    if (kind == TreeKind::Main) {
        setAlternatingRowColors(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::AlternateBase, bandColour);
        setPalette(pal);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    } else {
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                ParameterRow* row = rowAt(current);
                if (row != rowAt(previous) || !previous.isValid())
                    emit focusedRowChanged(row);
                // Whatever column the user clicks, the focus stays on the value column.
                if (m_kind == TreeKind::Main && current.isValid() && current.column() != clnValue)
                    selectionModel()->setCurrentIndex(current.siblingAtColumn(clnValue),
                                                      QItemSelectionModel::NoUpdate);
            });
}

ParamTree::~ParamTree() = default;

ParameterRow* ParamTree::currentRow() const {
    return rowAt(currentIndex());
}

void ParamTree::setCurrentRow(const ParameterRow* row, int column) {
    const QModelIndex index = cellIndex(row, column);
    if (index.isValid())
        setCurrentIndex(index);
}

bool ParamTree::isRowExpanded(const ParameterRow* row) const {
    return isExpanded(cellIndex(row, 0));
}

void ParamTree::setRowExpanded(const ParameterRow* row, bool expanded) {
    setExpanded(cellIndex(row, 0), expanded);
}

QRect ParamTree::rowRect(const ParameterRow* row, int column) const {
    return visualRect(cellIndex(row, column));
}

void ParamTree::scrollToRow(const ParameterRow* row, ScrollHint hint) {
    scrollTo(cellIndex(row, 0), hint);
}

ParameterRow* ParamTree::nextRowInOrder(const ParameterRow* row) const {
    if (!row)
        return nullptr;
    if (row->childCount() > 0 && isRowExpanded(row))
        return row->child(0);
    for (const ParameterRow* r = row; r; r = r->parent()) {
        const ParameterRow* parent = r->parent();
        const int count = parent ? parent->childCount() : m_rows ? m_rows->topLevelCount() : 0;
        if (r->position() + 1 < count)
            return parent ? parent->child(r->position() + 1)
                          : m_rows->topLevelRow(r->position() + 1);
    }
    return nullptr;
}

void ParamTree::keyPressEvent(QKeyEvent* event) {
    ParameterRow* row = currentRow();
    if (kind() != TreeKind::Main || !row || state() == EditingState) {
        QTreeView::keyPressEvent(event);
        return;
    }
    const bool group = row->childCount() > 0;
    switch (event->key()) {
    case Qt::Key_Left:
        if (group && isRowExpanded(row)) {
            setRowExpanded(row, false);
            return;
        }
        break;
    case Qt::Key_Right:
        if (group && !isRowExpanded(row)) {
            setRowExpanded(row, true);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (group && !isRowExpanded(row)) {
            setRowExpanded(row, true);
        } else if (ParameterRow* next = nextRowInOrder(row)) {
            setCurrentRow(next, clnValue);
        }
        return;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void ParamTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    if (kind() == TreeKind::Main)
        painter->fillRect(rect, indentColour);
    QTreeView::drawBranches(painter, rect, index);
}

bool ParamTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only the value column of the parameter tree is ever edited; the delegate decides which
    // rows get an editor.
    if (kind() != TreeKind::Main || index.column() != clnValue)
        return false;
    return QTreeView::edit(index, trigger, event);
}
