#pragma once

#include "schema/number_entry.h"
#include "schema/row_style_delegate.h"

// What the value column's editors need from the window.
class ValueEditorHost {
public:
    virtual ~ValueEditorHost() = default;
    virtual bool isRowReadOnly(const QString& name) const = 0;
    virtual NumberEditConfig numberEditConfig(const QString& name) const = 0;
    // The value the document holds for the row, as stored.
    virtual QString storedValue(const QString& name) const = 0;
    // Runs the commit for an entry; the host reports a refusal itself.
    virtual void commitFromEditor(const QString& name, const QString& value) = 0;
};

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

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void post(QWidget* editor) const;

    ValueEditorHost* m_host;
};
