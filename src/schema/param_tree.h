#pragma once

#include "schema/tree_columns.h"

#include <QHash>
#include <QList>
#include <QTreeWidget>

// One of the two trees of a schema window: twelve text columns, rows keyed by the element
// name column through a hash that follows every insertion and removal.
class ParamTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit ParamTree(TreeKind kind, QWidget* parent = nullptr);
    ~ParamTree() override;

    TreeKind kind() const { return m_kind; }
    // The public edit(index) slot stays reachable beside the override below.
    using QTreeWidget::edit;

    // First row in tree order with this element name, or nullptr.
    QTreeWidgetItem* findRow(const QString& name) const { return m_rows.value(name); }
    int rowCount() const { return m_rows.size(); }
    // Every row in tree order (depth first).
    QList<QTreeWidgetItem*> rowsInOrder() const;
    // Next row in tree order: first child of an expanded row, else next sibling, else the next
    // sibling of the nearest ancestor that has one.
    QTreeWidgetItem* nextRowInOrder(QTreeWidgetItem* row) const;
    // Captions from the top down, joined by " / ".
    static QString rowPath(const QTreeWidgetItem* row);

    static QStringList columnCaptions();

    // What QTreeWidget keeps protected, needed by the delegates and the editor.
    QTreeWidgetItem* rowAt(const QModelIndex& index) const { return itemFromIndex(index); }
    QModelIndex cellIndex(const QTreeWidgetItem* row, int column) const {
        return indexFromItem(row, column);
    }

signals:
    void focusedRowChanged(QTreeWidgetItem* row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void indexRows(const QModelIndex& parent, int first, int last);
    void unindexRows(const QModelIndex& parent, int first, int last);
    void indexSubtree(QTreeWidgetItem* row);
    void unindexSubtree(QTreeWidgetItem* row);

    TreeKind m_kind;
    QHash<QString, QTreeWidgetItem*> m_rows;
};
