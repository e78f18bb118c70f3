#include "schema/row_record.h"

#include "schema/tree_columns.h"

#include <QTreeWidgetItem>

namespace RowRecords {

namespace {

// The record rides on the element-name cell: every row made from an element has one.
constexpr int RecordRole = Qt::UserRole + 3;

} // namespace

RowRecord of(const QTreeWidgetItem* row) {
    const QVariant data = row->data(clnXMLName, RecordRole);
    return data.canConvert<RowRecord>() ? data.value<RowRecord>() : RowRecord{};
}

void store(QTreeWidgetItem* row, const RowRecord& record) {
    row->setData(clnXMLName, RecordRole, QVariant::fromValue(record));
}

} // namespace RowRecords
