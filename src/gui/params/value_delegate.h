#pragma once

#include "gui/params/row_style_delegate.h"
#include "params/value_editor_host.h"

// The editors of the parameter tree's value column, one kind per value type: check box,
// choice list, number, text, indexed choice list, date, time. Groups, rows without a type
// and read-only rows get none.
class ValueDelegate : public RowStyleDelegate {
    Q_OBJECT
public:
    ValueDelegate(ParamTree* tree, ValueEditorHost* host, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Whether the row at index may be edited at all.
    bool isEditable(const QModelIndex& index) const;
    // An editor was asked for where none may open: the host tells the user why.
    void refuse(const QModelIndex& index) const;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void post(QWidget* editor) const;

    ValueEditorHost* m_host;
};
