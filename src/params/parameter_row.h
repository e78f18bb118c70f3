#pragma once

#include "params/row_record.h"
#include "params/tree_columns.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

class ParameterTreeModel;

// One row of a parameter tree: what the row stands for (its record) and how it looks in the
// current units (caption, value, unit, range, default, description). The hidden columns and
// the edited mark are not kept as text: they are read from the record and the model.
class ParameterRow {
public:
    ParameterRow() = default;
    ~ParameterRow();
    ParameterRow(const ParameterRow&) = delete;
    ParameterRow& operator=(const ParameterRow&) = delete;

    // The text a column shows.
    QString text(int column) const;
    // Sets a shown column (caption, value, unit, range, default, description); the other
    // columns follow the record and are not set this way.
    void setText(int column, const QString& text);

    const RowRecord& record() const { return m_record; }
    void setRecord(const RowRecord& record);

    // nullptr for a top-level row.
    ParameterRow* parent() const;
    int childCount() const { return int(m_children.size()); }
    ParameterRow* child(int index) const;
    int indexOfChild(const ParameterRow* row) const;
    // Place among its parent's children.
    int position() const { return m_position; }
    // The model the row belongs to; nullptr until it is placed.
    ParameterTreeModel* model() const { return m_model; }

private:
    friend class ParameterTreeModel;

    // Columns kept as text, in this order.
    static int slotOf(int column);

    std::array<QString, 6> m_text;
    RowRecord m_record;
    ParameterRow* m_parent = nullptr;
    std::vector<std::unique_ptr<ParameterRow>> m_children;
    int m_position = 0;
    ParameterTreeModel* m_model = nullptr;
};
