#include "gui/params/diagram_property_list.h"

#include "core/number_text.h"
#include "gui/params/number_field.h"
#include "params/diagram_number_format.h"
#include "params/number_entry.h"

#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <cmath>
#include <limits>

namespace {

constexpr int NameRole = Qt::UserRole + 1;
// Text in a cell starts 3 pixels from its left edge and keeps 2 from its right one.
constexpr int TextLeft = 3;
constexpr int TextRight = 2;
// The header's caption starts after its expand box.
constexpr int HeaderBoxLeft = 3;
constexpr int HeaderBoxSize = 9;
constexpr int HeaderTextLeft = HeaderBoxLeft + HeaderBoxSize + 3;

// What a cell of that width shows of a text: all of it, or as much as fits followed by "…",
// so a clipped number never reads as another one.
QString fittedText(const QFontMetrics& metrics, const QString& text, int cellWidth) {
    return metrics.elidedText(text, Qt::ElideRight, cellWidth - TextLeft - TextRight);
}

// The editor's content as it was opened, and whether an item was picked.
const char* const openedProperty = "openedEntry";
const char* const pickedProperty = "picked";

QString entryOf(const QWidget* editor) {
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    return QString();
}

// Paints the header with its expand box and gives each row an editor of its kind.
class PropertyDelegate : public QStyledItemDelegate {
public:
    explicit PropertyDelegate(DiagramPropertyList* list)
        : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool header = index.siblingAtColumn(0).data(NameRole).toString().isEmpty();
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                     header ? DiagramPropertyList::HeaderHeight : DiagramPropertyList::RowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString name = index.siblingAtColumn(0).data(NameRole).toString();
        painter->save();
        if (name.isEmpty())
            paintHeader(painter, option, index);
        else
            paintRow(painter, option, index, name);
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const QString name = index.siblingAtColumn(0).data(NameRole).toString();
        const DiagramProperty* row = m_list->row(name);
        if (index.column() != 1 || !row || !m_list->isRowEditable(name))
            return nullptr;
        if (row->kind == DiagramProperty::Kind::PickList) {
            auto* combo = new QComboBox(parent);
            combo->addItems(row->items);
            combo->setFrame(false);
            // A choice is posted at once.
            connect(combo, &QComboBox::activated, this, [this, combo] {
                combo->setProperty(pickedProperty, true);
                auto* self = const_cast<PropertyDelegate*>(this);
                emit self->commitData(combo);
                emit self->closeEditor(combo);
            });
            return combo;
        }
        // The row's limits apply when the value is posted.
        QLineEdit* edit = NumberField::create(parent, row->decimals);
        edit->setFrame(false);
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString name = index.siblingAtColumn(0).data(NameRole).toString();
        const QString text = m_list->text(name);
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(combo->findText(text));
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(NumberEntry::fieldText(text, m_list->row(name)->decimals));
        editor->setProperty(openedProperty, entryOf(editor));
        editor->setProperty(pickedProperty, false);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        // Leaving an editor without a change or a pick is no edit.
        if (!editor->property(pickedProperty).toBool() &&
            entryOf(editor) == editor->property(openedProperty).toString())
            return;
        editor->setProperty(openedProperty, entryOf(editor));
        editor->setProperty(pickedProperty, false);
        const QString name = index.siblingAtColumn(0).data(NameRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() >= 0)
                m_list->postText(name, combo->currentText());
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            m_list->postText(name, edit->text().trimmed());
        }
    }

    // A value cut short by its column is shown whole in the tooltip, above the row's hint.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        const QString name = index.siblingAtColumn(0).data(NameRole).toString();
        if (event->type() == QEvent::ToolTip && index.column() == 1 && !name.isEmpty()) {
            const QString value = index.data().toString();
            if (fittedText(option.fontMetrics, value, option.rect.width()) != value) {
                const QString hint = index.data(Qt::ToolTipRole).toString();
                QToolTip::showText(event->globalPos(),
                                   hint.isEmpty() ? value : value + QLatin1Char('\n') + hint,
                                   view->viewport(), option.rect);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

private:
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const {
        const QRect r = option.rect;
        painter->fillRect(r, option.palette.button());
        const QRect box(r.left() + HeaderBoxLeft, r.top() + (r.height() - HeaderBoxSize) / 2,
                        HeaderBoxSize, HeaderBoxSize);
        painter->setPen(option.palette.color(QPalette::ButtonText));
        painter->fillRect(box, option.palette.base());
        painter->drawRect(box);
        const int cy = box.center().y();
        painter->drawLine(box.left() + 2, cy, box.right() - 2, cy);
        if (!m_list->isHeaderExpanded())
            painter->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->drawText(r.adjusted(HeaderTextLeft, 0, -TextRight, 0),
                          Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    }

    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                  const QString& name) const {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const DiagramProperty* row = m_list->row(name);
        if (index.column() == 0) {
            painter->fillRect(r, selected ? option.palette.highlight() : option.palette.button());
            painter->setPen(
                option.palette.color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
        } else {
            painter->fillRect(r, option.palette.base());
            const bool dim = row && (row->readOnly || row->locked);
            painter->setPen(
                option.palette.color(dim ? QPalette::Disabled : QPalette::Active, QPalette::Text));
        }
        painter->drawText(r.adjusted(TextLeft, 0, -TextRight, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          fittedText(option.fontMetrics, index.data().toString(), r.width()));
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (index.column() == 0)
            painter->drawLine(r.topRight(), r.bottomRight());
    }

    DiagramPropertyList* m_list;
};

} // namespace

DiagramPropertyList::DiagramPropertyList(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    header()->hide();
    header()->setStretchLastSection(true);
    // The columns share a narrow block exactly; the style's minimum would push the values
    // past its edge.
    header()->setMinimumSectionSize(1);
    setRootIsDecorated(false);
    setIndentation(0);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new PropertyDelegate(this));
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    m_header = new QTreeWidgetItem(this);
    m_header->setFlags(Qt::ItemIsEnabled);
    m_header->setFirstColumnSpanned(true);
    m_header->setExpanded(true);
    setColumnWidth(0, m_captionWidth);

    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (item == m_header)
            emit headerToggled(true);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (item == m_header)
            emit headerToggled(false);
    });
}

void DiagramPropertyList::setHeaderCaption(const QString& caption) {
    m_header->setText(0, caption);
}

QString DiagramPropertyList::headerCaption() const {
    return m_header->text(0);
}

void DiagramPropertyList::setCaptionWidth(int pixels) {
    m_captionWidth = pixels;
    setColumnWidth(0, pixels);
    fitValueColumn();
}

int DiagramPropertyList::captionWidth() const {
    return m_captionWidth;
}

// A pixel beyond the text's advance: the eliding measures fractions of one.
int DiagramPropertyList::wholeCaptionWidth() const {
    int widest = m_captionWidth;
    for (const QTreeWidgetItem* item : m_items)
        widest =
            qMax(widest, fontMetrics().horizontalAdvance(item->text(0)) + TextLeft + TextRight + 1);
    return widest;
}

int DiagramPropertyList::wholeHeaderWidth() const {
    QFont bold = font();
    bold.setBold(true);
    return HeaderTextLeft + QFontMetrics(bold).horizontalAdvance(m_header->text(0)) + TextRight +
           1 + (width() - maximumViewportSize().width());
}

int DiagramPropertyList::wholeWidth() const {
    int widest = 0;
    for (const QTreeWidgetItem* item : m_items)
        widest =
            qMax(widest, fontMetrics().horizontalAdvance(item->text(1)) + TextLeft + TextRight + 1);
    int scrollBar = 0;
    if (verticalScrollBar()->isVisibleTo(this))
        scrollBar = verticalScrollBar()->sizeHint().width();
    return wholeCaptionWidth() + widest + (width() - maximumViewportSize().width()) + scrollBar;
}

void DiagramPropertyList::addRow(const DiagramProperty& row) {
    auto* item = new QTreeWidgetItem(m_header);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    item->setData(0, NameRole, row.name);
    m_rows.append(row);
    m_items.append(item);
    showRow(m_rows.size() - 1);
}

bool DiagramPropertyList::removeRow(const QString& name) {
    const int i = indexOf(name);
    if (i < 0)
        return false;
    delete m_items.takeAt(i);
    m_rows.removeAt(i);
    return true;
}

QStringList DiagramPropertyList::rowNames() const {
    QStringList names;
    for (const DiagramProperty& r : m_rows)
        names << r.name;
    return names;
}

const DiagramProperty* DiagramPropertyList::row(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_rows.at(i);
}

QTreeWidgetItem* DiagramPropertyList::rowItem(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : m_items.at(i);
}

void DiagramPropertyList::setHint(const QString& name, const QString& hint) {
    const int i = indexOf(name);
    if (i < 0)
        return;
    m_rows[i].hint = hint;
    showRow(i);
}

QString DiagramPropertyList::text(const QString& name) const {
    const int i = indexOf(name);
    return i < 0 ? QString() : m_rows.at(i).text;
}

void DiagramPropertyList::setText(const QString& name, const QString& text) {
    const int i = indexOf(name);
    if (i < 0)
        return;
    m_rows[i].text = text;
    showRow(i);
}

QString DiagramPropertyList::displayText(const QString& name) const {
    const QTreeWidgetItem* item = rowItem(name);
    return item ? item->text(1) : QString();
}

QString DiagramPropertyList::shownText(const QString& name) const {
    const QTreeWidgetItem* item = rowItem(name);
    if (!item || visualItemRect(item).isEmpty())
        return QString();
    return fittedText(fontMetrics(), item->text(1), columnWidth(1));
}

void DiagramPropertyList::setReadOnly(bool readOnly) {
    // An editor still open keeps its text, but postText refuses it from now on.
    m_readOnly = readOnly;
}

bool DiagramPropertyList::isRowEditable(const QString& name) const {
    const DiagramProperty* r = row(name);
    return r && !r->readOnly && !r->locked && !m_readOnly;
}

void DiagramPropertyList::setRowLocked(const QString& name, bool locked) {
    const int i = indexOf(name);
    if (i < 0 || m_rows[i].locked == locked)
        return;
    m_rows[i].locked = locked;
    viewport()->update();
}

bool DiagramPropertyList::isHeaderExpanded() const {
    return m_header->isExpanded();
}

void DiagramPropertyList::setHeaderExpanded(bool expanded) {
    m_header->setExpanded(expanded);
    viewport()->update();
}

bool DiagramPropertyList::postText(const QString& name, const QString& text) {
    const int i = indexOf(name);
    if (i < 0 || !isRowEditable(name))
        return false;
    const DiagramProperty& r = m_rows.at(i);
    QString posted = text;
    if (r.kind == DiagramProperty::Kind::PickList) {
        if (!r.items.contains(text))
            return false;
    } else {
        bool ok = false;
        const double v = NumberText::toNumber(text, &ok);
        if (!ok || text.trimmed().isEmpty() || !std::isfinite(v))
            return false;
        // Posted inside the row's limits, in the locale's form whichever separator was typed.
        posted = NumberText::fromNumber(v);
        if (r.minimum && v < *r.minimum)
            posted = NumberText::fromNumber(*r.minimum);
        else if (r.maximum && v > *r.maximum)
            posted = NumberText::fromNumber(*r.maximum);
    }
    m_rows[i].text = posted;
    showRow(i);
    emit rowEdited(name, posted);
    return true;
}

void DiagramPropertyList::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    fitValueColumn();
}

void DiagramPropertyList::fitValueColumn() {
    // The header is hidden, so it never stretches its last section: the value column is sized
    // here to what the block leaves beside the captions, and a value never runs past the edge.
    // Measured from the list's own size: before the list is first shown its viewport still
    // has the size it was made with.
    int room = maximumViewportSize().width();
    if (verticalScrollBar()->isVisibleTo(this))
        room -= verticalScrollBar()->sizeHint().width();
    setColumnWidth(1, qMax(0, room - m_captionWidth));
}

void DiagramPropertyList::mousePressEvent(QMouseEvent* event) {
    if (itemAt(event->position().toPoint()) == m_header) {
        // The header opens and closes with a click anywhere on it and never keeps a selection.
        setHeaderExpanded(!isHeaderExpanded());
        clearSelection();
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

int DiagramPropertyList::indexOf(const QString& name) const {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).name == name)
            return i;
    }
    return -1;
}

void DiagramPropertyList::showRow(int index) {
    const DiagramProperty& r = m_rows.at(index);
    QTreeWidgetItem* item = m_items.at(index);
    item->setText(0, r.caption);
    QString shown = r.text;
    if (r.kind == DiagramProperty::Kind::Number && !r.displayFormat.isEmpty()) {
        bool ok = false;
        const double v = NumberText::toNumber(r.text, &ok);
        if (ok && !r.text.trimmed().isEmpty())
            shown = DiagramNumberFormat::format(v, r.displayFormat);
    }
    item->setText(1, shown);
    item->setToolTip(0, r.hint);
    item->setToolTip(1, r.hint);
}
