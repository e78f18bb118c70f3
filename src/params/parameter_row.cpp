#include "params/parameter_row.h"

#include "params/cell_text.h"
#include "params/parameter_tree_model.h"

ParameterRow::~ParameterRow() = default;

int ParameterRow::slotOf(int column) {
    switch (column) {
    case clnName:
        return 0;
    case clnValue:
        return 1;
    case clnUnit:
        return 2;
    case clnRange:
        return 3;
    case clnDefault:
        return 4;
    case clnDescription:
        return 5;
    default:
        return -1;
    }
}

QString ParameterRow::text(int column) const {
    const int slot = slotOf(column);
    if (slot >= 0)
        return m_text[size_t(slot)];
    switch (column) {
    case clnType:
        return m_record.name.isEmpty() ? QString()
                                       : QString::number(ValueTypes::code(m_record.type));
    case clnEdited:
        if (!ValueTypes::hasValue(m_record.type))
            return QString();
        return m_model && m_model->isEdited(m_record.name) ? QStringLiteral("1")
                                                           : QStringLiteral("0");
    case clnItems:
        return m_record.itemsText;
    case clnXMLName:
        return m_record.name;
    case clnScale:
        return m_record.hasFactor ? CellText::number(m_record.factor) : QString();
    case clnAccess:
        return m_record.access;
    default:
        return QString();
    }
}

void ParameterRow::setText(int column, const QString& text) {
    const int slot = slotOf(column);
    if (slot < 0 || m_text[size_t(slot)] == text)
        return;
    m_text[size_t(slot)] = text;
    if (m_model)
        m_model->rowChanged(this, column, column);
}

void ParameterRow::setRecord(const RowRecord& record) {
    m_record = record;
    if (m_model)
        m_model->rowChanged(this, 0, TreeColumnCount - 1);
}

ParameterRow* ParameterRow::parent() const {
    // The model's invisible root has no parent itself; rows under it are top-level.
    return m_parent && m_parent->m_parent ? m_parent : nullptr;
}

ParameterRow* ParameterRow::child(int index) const {
    return index >= 0 && index < childCount() ? m_children[size_t(index)].get() : nullptr;
}

int ParameterRow::indexOfChild(const ParameterRow* row) const {
    return row && row->m_parent == this ? row->m_position : -1;
}
