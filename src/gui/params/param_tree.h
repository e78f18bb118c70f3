#pragma once

#include "params/parameter_tree_model.h"
#include "params/tree_columns.h"

#include <QList>
#include <QPointer>
#include <QTreeView>

// A view of one of a schema's two trees: twelve columns, the hidden ones hidden, the parameter
// tree banded and editable in its value column only.
class ParamTree : public QTreeView {
    Q_OBJECT
public:
    // The model is not owned; once it is gone the view is empty.
    ParamTree(ParameterTreeModel* rows, QWidget* parent = nullptr);
    ~ParamTree() override;

    TreeKind kind() const { return m_kind; }
    ParameterTreeModel* rows() const { return m_rows; }
    // The public edit(index) slot stays reachable beside the override below.
    using QTreeView::edit;

    // Shortcuts to the model.
    ParameterRow* findRow(const QString& name) const {
        return m_rows ? m_rows->findRow(name) : nullptr;
    }
    int rowCount() const { return m_rows ? m_rows->rowCount() : 0; }
    QList<ParameterRow*> rowsInOrder() const {
        return m_rows ? m_rows->rowsInOrder() : QList<ParameterRow*>();
    }
    static QString rowPath(const ParameterRow* row) { return ParameterTreeModel::rowPath(row); }
    static QStringList columnCaptions() { return ParameterTreeModel::columnCaptions(); }

    ParameterRow* rowAt(const QModelIndex& index) const {
        return m_rows ? m_rows->rowAt(index) : nullptr;
    }
    QModelIndex cellIndex(const ParameterRow* row, int column) const {
        return m_rows ? m_rows->indexOf(row, column) : QModelIndex();
    }

    // The focused row, and focusing one (on its value column unless told otherwise).
    ParameterRow* currentRow() const;
    void setCurrentRow(const ParameterRow* row, int column = clnValue);
    bool isRowExpanded(const ParameterRow* row) const;
    void setRowExpanded(const ParameterRow* row, bool expanded);
    QRect rowRect(const ParameterRow* row, int column = clnName) const;
    void scrollToRow(const ParameterRow* row, ScrollHint hint = EnsureVisible);

    // Next row in tree order: first child of an expanded row, else next sibling, else the next
    // sibling of the nearest ancestor that has one.
    ParameterRow* nextRowInOrder(const ParameterRow* row) const;

signals:
    void focusedRowChanged(ParameterRow* row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    TreeKind m_kind;
    QPointer<ParameterTreeModel> m_rows;
};
