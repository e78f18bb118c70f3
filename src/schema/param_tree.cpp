#include "schema/param_tree.h"

#include "schema/row_style_delegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace {

const QColor indentColour(164, 196, 235);
const QColor bandColour(217, 236, 247);

struct ColumnSpec {
    TreeColumn column;
    const char* caption;
    bool shownInMain;
    bool shownInMonitor;
};

const ColumnSpec columnSpecs[TreeColumnCount] = {
    {clnType, "Type", false, false},
    {clnName, "Параметр", true, true},
    {clnValue, "Значение", true, true},
    {clnUnit, "Единицы", true, true},
    {clnRange, "Диапазон значений", true, false},
    {clnDefault, "По умолчанию", true, false},
    {clnEdited, "Изменен", true, false},
    {clnItems, "Items", false, false},
    {clnXMLName, "", false, false},
    {clnDescription, "Описание", true, false},
    {clnScale, "", false, false},
    {clnAccess, "", false, false},
};

} // namespace

ParamTree::ParamTree(TreeKind kind, QWidget* parent) : QTreeWidget(parent), m_kind(kind) {
    setObjectName(kind == TreeKind::Main ? QStringLiteral("MainTreeList")
                                         : QStringLiteral("MonitorTreeList"));
    setColumnCount(TreeColumnCount);
    setHeaderLabels(columnCaptions());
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

    QAbstractItemModel* m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this, &ParamTree::indexRows);
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ParamTree::unindexRows);
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_rows.clear(); });

    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { emit focusedRowChanged(current); });
    if (kind == TreeKind::Main) {
        // Whatever column the user clicks, the focus stays on the value column.
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) {
                    if (current.isValid() && current.column() != clnValue)
                        selectionModel()->setCurrentIndex(current.siblingAtColumn(clnValue),
                                                          QItemSelectionModel::NoUpdate);
                });
    }
}

ParamTree::~ParamTree() {
    // The model dies with the widget's children, after our hash; it must not reach it then.
    model()->disconnect(this);
}

QStringList ParamTree::columnCaptions() {
    QStringList captions;
    for (const ColumnSpec& col : columnSpecs)
        captions << QString::fromUtf8(col.caption);
    return captions;
}

void ParamTree::indexSubtree(QTreeWidgetItem* row) {
    const QString name = row->text(clnXMLName);
    if (!name.isEmpty() && !m_rows.contains(name))
        m_rows.insert(name, row);
    for (int i = 0; i < row->childCount(); ++i)
        indexSubtree(row->child(i));
}

void ParamTree::unindexSubtree(QTreeWidgetItem* row) {
    const QString name = row->text(clnXMLName);
    auto it = m_rows.find(name);
    if (it != m_rows.end() && it.value() == row)
        m_rows.erase(it);
    for (int i = 0; i < row->childCount(); ++i)
        unindexSubtree(row->child(i));
}

void ParamTree::indexRows(const QModelIndex& parent, int first, int last) {
    for (int r = first; r <= last; ++r) {
        if (QTreeWidgetItem* row = itemFromIndex(model()->index(r, 0, parent)))
            indexSubtree(row);
    }
}

void ParamTree::unindexRows(const QModelIndex& parent, int first, int last) {
    for (int r = first; r <= last; ++r) {
        if (QTreeWidgetItem* row = itemFromIndex(model()->index(r, 0, parent)))
            unindexSubtree(row);
    }
}

QList<QTreeWidgetItem*> ParamTree::rowsInOrder() const {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(m_rows.size());
    QList<QTreeWidgetItem*> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.append(topLevelItem(i));
    while (!stack.isEmpty()) {
        QTreeWidgetItem* row = stack.takeLast();
        rows.append(row);
        for (int i = row->childCount() - 1; i >= 0; --i)
            stack.append(row->child(i));
    }
    return rows;
}

QTreeWidgetItem* ParamTree::nextRowInOrder(QTreeWidgetItem* row) const {
    if (!row)
        return nullptr;
    if (row->childCount() > 0 && row->isExpanded())
        return row->child(0);
    for (QTreeWidgetItem* r = row; r; r = r->parent()) {
        QTreeWidgetItem* parent = r->parent();
        const int index = parent ? parent->indexOfChild(r) : indexOfTopLevelItem(r);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : topLevelItem(index + 1);
    }
    return nullptr;
}

QString ParamTree::rowPath(const QTreeWidgetItem* row) {
    QStringList captions;
    for (const QTreeWidgetItem* r = row; r; r = r->parent())
        captions.prepend(r->text(clnName));
    return captions.join(QStringLiteral(" / "));
}

void ParamTree::keyPressEvent(QKeyEvent* event) {
    QTreeWidgetItem* row = currentItem();
    if (m_kind != TreeKind::Main || !row || state() == EditingState) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    const bool group = row->childCount() > 0;
    switch (event->key()) {
    case Qt::Key_Left:
        if (group && row->isExpanded()) {
            row->setExpanded(false);
            return;
        }
        break;
    case Qt::Key_Right:
        if (group && !row->isExpanded()) {
            row->setExpanded(true);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (group && !row->isExpanded()) {
            row->setExpanded(true);
        } else if (QTreeWidgetItem* next = nextRowInOrder(row)) {
            setCurrentItem(next, clnValue);
        }
        return;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

void ParamTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    if (m_kind == TreeKind::Main)
        painter->fillRect(rect, indentColour);
    QTreeWidget::drawBranches(painter, rect, index);
}

bool ParamTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only the value column of the parameter tree is ever edited; the delegate decides which
    // rows get an editor.
    if (m_kind != TreeKind::Main || index.column() != clnValue)
        return false;
    return QTreeWidget::edit(index, trigger, event);
}
