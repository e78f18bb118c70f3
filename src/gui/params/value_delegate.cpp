#include "gui/params/value_delegate.h"

#include "core/message_sink.h"
#include "gui/params/date_editor.h"
#include "gui/params/number_field.h"
#include "gui/params/param_tree.h"
#include "params/cell_text.h"
#include "params/row_content.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTimeEdit>

namespace {

const char* const typeProperty = "valueType";
// The editor's content as it was opened, and whether the user picked a value (a choice, a
// date button): only a pick or a changed content is an edit.
const char* const openedProperty = "openedEntry";
const char* const pickedProperty = "picked";

ValueType editorType(const QWidget* editor) {
    return ValueTypes::fromCode(editor->property(typeProperty).toInt());
}

// What the editor holds, to compare with what it opened with: a list's position (two lines
// may read alike), the text of the others.
QString entryOf(const QWidget* editor) {
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return QString::number(combo->currentIndex());
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    if (const auto* date = qobject_cast<const DateEditor*>(editor))
        return CellText::dateText(date->date());
    if (const auto* time = qobject_cast<const QTimeEdit*>(editor))
        return CellText::timeText(time->time());
    return QString();
}

bool isEdited(const QWidget* editor) {
    return editor->property(pickedProperty).toBool() ||
           entryOf(editor) != editor->property(openedProperty).toString();
}

QString rowName(const QModelIndex& index) {
    return index.data(ParameterTreeModel::NameRole).toString();
}

QString timeFormat() {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.simplified();
}

} // namespace

ValueDelegate::ValueDelegate(ParamTree* tree, ValueEditorHost* host, QObject* parent)
    : RowStyleDelegate(tree, parent), m_host(host) {}

bool ValueDelegate::isEditable(const QModelIndex& index) const {
    const ParameterRow* row = tree()->rowAt(index);
    if (!row || index.column() != clnValue || row->childCount() > 0)
        return false;
    const ValueType type = RowContent::type(row);
    if (!ValueTypes::hasValue(type))
        return false;
    return !m_host->isRowReadOnly(RowContent::name(row));
}

void ValueDelegate::post(QWidget* editor) const {
    editor->setProperty(pickedProperty, true);
    auto* self = const_cast<ValueDelegate*>(this);
    emit self->commitData(editor);
    emit self->closeEditor(editor);
}

void ValueDelegate::refuse(const QModelIndex& index) const {
    const ParameterRow* row = tree()->rowAt(index);
    if (row && index.column() == clnValue && row->childCount() == 0 &&
        ValueTypes::hasValue(RowContent::type(row)))
        m_host->editRefused(RowContent::name(row));
}

QWidget* ValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
    if (!isEditable(index)) {
        // A locked value says why instead of ignoring the user.
        refuse(index);
        return nullptr;
    }
    const ParameterRow* row = tree()->rowAt(index);
    const ValueType type = RowContent::type(row);
    QWidget* editor = nullptr;
    switch (type) {
    case ValueType::Flag: // toggled in place by editorEvent
        return nullptr;
    case ValueType::Choice:
    case ValueType::IndexedChoice: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->addItems(RowContent::choices(row));
        connect(combo, &QComboBox::activated, this, [this, combo] { post(combo); });
        editor = combo;
        break;
    }
    case ValueType::Number: {
        const NumberEditConfig config = m_host->numberEditConfig(RowContent::name(row));
        editor = NumberField::create(parent, config.decimals);
        break;
    }
    case ValueType::Text:
        editor = new QLineEdit(parent);
        break;
    case ValueType::Date: {
        auto* date = new DateEditor(parent);
        connect(date, &DateEditor::posted, this, [this, date] { post(date); });
        editor = date;
        break;
    }
    case ValueType::Time: {
        // Enter and focus loss end it through the view, like the text editors.
        auto* time = new QTimeEdit(parent);
        time->setDisplayFormat(timeFormat());
        editor = time;
        break;
    }
    default:
        return nullptr;
    }
    editor->setProperty(typeProperty, ValueTypes::code(type));
    editor->setAutoFillBackground(true);
    return editor;
}

void ValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data().toString();
    switch (editorType(editor)) {
    case ValueType::Choice:
    case ValueType::IndexedChoice:
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(combo->findText(text));
        break;
    case ValueType::Number:
        // The editor holds DecPl decimals; a cell shown unrounded would not even be valid input.
        // Left unchanged, the rounded text is never stored.
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(
                NumberEntry::fieldText(text, m_host->numberEditConfig(rowName(index)).decimals));
        break;
    case ValueType::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
        break;
    case ValueType::Date:
        if (auto* date = qobject_cast<DateEditor*>(editor))
            date->setDate(CellText::toDate(text));
        break;
    case ValueType::Time:
        if (auto* time = qobject_cast<QTimeEdit*>(editor)) {
            const QTime t = CellText::toTime(text);
            time->setTime(t.isValid() ? t : QTime(0, 0));
        }
        break;
    default:
        break;
    }
    editor->setProperty(openedProperty, entryOf(editor));
    editor->setProperty(pickedProperty, false);
}

void ValueDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                 const QModelIndex& index) const {
    // Leaving an editor (another row, focus loss, Enter) is no edit by itself.
    if (!isEdited(editor))
        return;
    const QString name = rowName(index);
    editor->setProperty(openedProperty, entryOf(editor));
    editor->setProperty(pickedProperty, false);
    switch (editorType(editor)) {
    case ValueType::Choice:
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->currentIndex() >= 0)
            m_host->commitFromEditor(name, combo->currentText());
        break;
    case ValueType::IndexedChoice:
        // The list is the row's choices in order: the position is the stored index, whatever
        // the lines read (two may read alike).
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->currentIndex() >= 0)
            m_host->commitIndexFromEditor(name, combo->currentIndex());
        break;
    case ValueType::Number:
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            double value = 0.0;
            switch (NumberEntry::read(edit->text(), m_host->numberEditConfig(name), &value)) {
            case NumberEntry::Outcome::Empty:
                messages().warning(NumberEntry::emptyWarning());
                [[fallthrough]];
            case NumberEntry::Outcome::Number:
                m_host->commitNumberFromEditor(name, value);
                break;
            case NumberEntry::Outcome::NotANumber:
                messages().error(NumberEntry::notANumberMessage(edit->text().trimmed()));
                break;
            }
        }
        break;
    case ValueType::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            m_host->commitFromEditor(name, edit->text());
        break;
    case ValueType::Date:
        if (auto* date = qobject_cast<DateEditor*>(editor))
            m_host->commitFromEditor(name, CellText::dateText(date->date()));
        break;
    case ValueType::Time:
        if (auto* time = qobject_cast<QTimeEdit*>(editor))
            m_host->commitFromEditor(name, CellText::timeText(time->time()));
        break;
    default:
        break;
    }
}

void ValueDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
    QRect rect = option.rect;
    if (qobject_cast<DateEditor*>(editor))
        rect.setWidth(std::max(rect.width(), editor->sizeHint().width()));
    editor->setGeometry(rect);
}

bool ValueDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    const ParameterRow* row = tree()->rowAt(index);
    if (row && index.column() == clnValue && RowContent::type(row) == ValueType::Flag) {
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->pos());
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        }
        if (toggle && !isEditable(index))
            refuse(index);
        else if (toggle) {
            // Anything but "1" counts as unchecked.
            const bool checked = m_host->storedValue(RowContent::name(row)) == QLatin1String("1");
            m_host->commitFromEditor(RowContent::name(row),
                                     checked ? QStringLiteral("0") : QStringLiteral("1"));
            return true;
        }
    }
    return RowStyleDelegate::editorEvent(event, model, option, index);
}
