#include "schema/row_style_delegate.h"

#include "core/number_text.h"
#include "schema/cell_text.h"
#include "schema/param_tree.h"
#include "schema/row_content.h"

namespace {
const QColor groupBackground(142, 193, 232);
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
    const QTreeWidgetItem* row = m_tree->rowAt(index);
    if (!row)
        return;
    // Flags show as check boxes, as does the edited mark.
    const bool flag = index.column() == clnValue && RowContent::type(row) == 1;
    if (index.column() == clnEdited || flag) {
        const QString mark = row->text(index.column());
        option->text.clear();
        if (!mark.isEmpty() || flag) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = mark == QLatin1String("1")    ? Qt::Checked
                                 : mark == QLatin1String("-1") ? Qt::PartiallyChecked
                                                               : Qt::Unchecked;
        }
    }
    if (m_tree->kind() == TreeKind::Main) {
        if (row->childCount() > 0) {
            option->backgroundBrush = groupBackground;
            option->font.setBold(true);
            option->palette.setColor(QPalette::Text, Qt::white);
            option->palette.setColor(QPalette::HighlightedText, Qt::white);
        }
    } else if (index.column() == clnValue && RowContent::type(row) == 3) {
        option->text = monitorNumberText(option->text, RowContent::shownDecimals(row));
    }
}
