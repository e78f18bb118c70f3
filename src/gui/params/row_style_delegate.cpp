#include "gui/params/row_style_delegate.h"

#include "core/number_text.h"
#include "gui/params/param_tree.h"
#include "params/cell_text.h"
#include "params/row_content.h"

namespace {
const QColor groupBackground(142, 193, 232);
// A value no longer refreshed from the drive: readable, plainly not live.
const QColor staleValueColor(128, 128, 128);
// A value edited but not yet written to the drive, marked where it is read: the mark column
// lies off-screen on a small one.
const QColor editedValueBackground(255, 222, 160);
} // namespace

RowStyleDelegate::RowStyleDelegate(ParamTree* tree, QObject* parent)
    : QStyledItemDelegate(parent), m_tree(tree) {}

QString RowStyleDelegate::monitorNumberText(const QString& cell, int decimals) {
    bool ok = false;
    const double v = NumberText::toNumber(cell, &ok);
    if (!ok || cell.trimmed().isEmpty())
        return cell;
    const QString text = CellText::number(CellText::roundTo(v, decimals < 0 ? 5 : decimals));
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

void RowStyleDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const ParameterRow* row = m_tree->rowAt(index);
    if (!row)
        return;
    // Flags show as check boxes, as does the edited mark.
    const ValueType type = RowContent::type(row);
    const bool flag = index.column() == clnValue && type == ValueType::Flag;
    const bool mark = index.column() == clnEdited && ValueTypes::hasValue(type);
    if (flag || index.column() == clnEdited) {
        option->text.clear();
        if (flag || mark) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            const bool checked = flag ? row->text(clnValue) == QLatin1String("1")
                                      : index.data(ParameterTreeModel::EditedRole).toBool();
            option->checkState = checked ? Qt::Checked : Qt::Unchecked;
        }
    }
    if (index.data(ParameterTreeModel::StaleRole).toBool())
        option->palette.setColor(QPalette::Text, staleValueColor);
    // Never read from the drive of this window: not passed off as its value.
    if (index.data(ParameterTreeModel::UnreadRole).toBool()) {
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
        option->text = ParameterTreeModel::unreadText();
    }
    if (m_tree->kind() == TreeKind::Main) {
        if (index.column() == clnValue && index.data(ParameterTreeModel::EditedRole).toBool()) {
            option->backgroundBrush = editedValueBackground;
            option->font.setBold(true);
        }
        if (row->childCount() > 0) {
            option->backgroundBrush = groupBackground;
            option->font.setBold(true);
            option->palette.setColor(QPalette::Text, Qt::white);
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
        }
    } else if (index.column() == clnValue && RowContent::type(row) == ValueType::Number) {
        option->text = monitorNumberText(option->text, RowContent::shownDecimals(row));
    }
}
