#pragma once

#include <QStyledItemDelegate>

class ParamTree;

// How the cells of a tree look: the group style of rows with children (parameter tree), the
// edited mark as a read-only check box, and the monitor tree's number format.
class RowStyleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowStyleDelegate(ParamTree* tree, QObject* parent = nullptr);

    // Monitor tree number format " 0.#####;-0.#####" with `decimals` places (5 when negative):
    // a blank before non-negative numbers, no trailing zeros.
    static QString monitorNumberText(const QString& cell, int decimals);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

    ParamTree* tree() const { return m_tree; }

private:
    ParamTree* m_tree;
};
