#include "gui/scope/osc_settings_table.h"

#include "core/message_sink.h"
#include "core/number_text.h"
#include "gui/scope/osc_colours.h"
#include "scope/osc_delta_t.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <algorithm>

namespace {

QStringList booleans() {
    return {QStringLiteral("Нет"), QStringLiteral("Да")};
}

// A typed colour becomes the box's item (with its swatch), so that the selection and its data
// are what the box holds from then on.
void takeTypedColour(QComboBox* box) {
    const QString typed = box->currentText();
    const int index = box->findText(typed, Qt::MatchFixedString);
    if (index >= 0) {
        box->setCurrentIndex(index);
        return;
    }
    const QColor colour = OscColours::fromText(typed);
    if (!colour.isValid())
        return;
    box->addItem(OscColours::swatch(colour), typed, colour);
    box->setCurrentIndex(box->count() - 1);
}

QStringList syncModes() {
    return {QStringLiteral("По переднему фронту"), QStringLiteral("По заднему фронту")};
}

QStringList sweepModes() {
    return {QStringLiteral("Автоматический"), QStringLiteral("Ждущий")};
}

QStringList colourNames() {
    return OscColours::names();
}

using K = OscSettingsTable::Kind;

// In the order the inspector shows them.
const QVector<OscSettingsTable::Row> rowTable = {
    {"ColorOfGrid", "Цвет сетки", K::Colour, colourNames, 1, 0},
    {"BevelColor", "Цвет обрамления", K::Colour, colourNames, 1, 0},
    {"BorderDepth", "Ширина границы", K::Integer, nullptr, 1, 0},
    {"ShowGrid", "Показать сетку", K::Choice, booleans, 1, 0},
    {"ShowFocusRect", "Фокусный прямоугольник", K::Choice, booleans, 1, 0},
    {"ShowMainTicks", "Главные оси", K::Choice, booleans, 1, 0},
    {"GridHParts", "Ячеек по горизонтали", K::Integer, nullptr, 1, 0},
    {"GridVParts", "Ячеек по вертикали", K::Integer, nullptr, 1, 0},
    {"FocusRectPercent", "Размер фокусного прямоугольника", K::Integer, nullptr, 1, 0},
    {"SyncronizingChannel", "Номер канала синхронизации", K::Integer, nullptr, 1, 0},
    {"Sensitivity", "Чувствительность синхронизации", K::Number, nullptr, 1, 0},
    {"LightCoeff", "Яркость луча (1..3)", K::Integer, nullptr, 1, 3},
    {"AutoReducing", "Оптимизация вывода", K::Choice, booleans, 1, 0},
    {"Color", "Цвет экрана", K::Colour, colourNames, 1, 0},
    {"SyncronizingMode", "Режим синхронизации", K::Choice, syncModes, 1, 0},
    {"DeltaT", "Время между отсчетами, мс", K::Number, nullptr,
     static_cast<int>(OscDeltaT::minimum * 1000), static_cast<int>(OscDeltaT::maximum * 1000)},
    {"SweepMode", "Режим развертки", K::Choice, sweepModes, 1, 0},
};

int rowOf(const QString& name) {
    for (int i = 0; i < rowTable.size(); ++i) {
        if (name == QLatin1String(rowTable[i].name))
            return i;
    }
    return -1;
}

} // namespace

OscSettingsTable::OscSettingsTable(QWidget* parent) : QTableWidget(rowTable.size(), 2, parent) {
    setObjectName(QStringLiteral("OscInspector"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_committed.resize(rowTable.size());
    for (int i = 0; i < rowTable.size(); ++i) {
        const Row& r = rowTable[i];
        auto* caption = new QTableWidgetItem(QString::fromUtf8(r.caption));
        caption->setToolTip(caption->text());
        setItem(i, 0, caption);
        QWidget* editor = nullptr;
        if (r.kind == Kind::Colour || r.kind == Kind::Choice) {
            auto* box = new QComboBox;
            for (const QString& choice : r.choices()) {
                if (r.kind == Kind::Colour) {
                    const QColor colour = OscColours::fromText(choice);
                    box->addItem(OscColours::swatch(colour), choice, colour);
                } else {
                    box->addItem(choice);
                }
            }
            box->setEditable(r.kind == Kind::Colour);
            if (box->isEditable()) {
                box->setInsertPolicy(QComboBox::NoInsert);
                connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                        [this, i] { commit(i); });
            }
            connect(box, &QComboBox::activated, this, [this, i] { commit(i); });
            editor = box;
        } else {
            auto* field = new QLineEdit;
            const QString pattern = r.kind == Kind::Integer
                                        ? QStringLiteral("[0-9]{1,6}")
                                        : QStringLiteral("[0-9]{1,7}([.,][0-9]{0,4})?");
            field->setValidator(
                new QRegularExpressionValidator(QRegularExpression(pattern), field));
            connect(field, &QLineEdit::editingFinished, this, [this, i] { commit(i); });
            editor = field;
        }
        editor->setObjectName(QString::fromUtf8(r.name));
        setCellWidget(i, 1, editor);
    }
    resizeColumnToContents(0);
}

int OscSettingsTable::preferredWidth() const {
    int editorWidth = 0;
    for (int i = 0; i < rowCount(); ++i)
        editorWidth = std::max(editorWidth, cellWidget(i, 1)->sizeHint().width());
    return columnWidth(0) + editorWidth + 2 * frameWidth() +
           verticalScrollBar()->sizeHint().width();
}

const QVector<OscSettingsTable::Row>& OscSettingsTable::rows() {
    return rowTable;
}

QWidget* OscSettingsTable::editor(const QString& name) const {
    const int i = rowOf(name);
    return i < 0 ? nullptr : cellWidget(i, 1);
}

QString OscSettingsTable::text(const QString& name) const {
    QWidget* w = editor(name);
    if (auto* box = qobject_cast<QComboBox*>(w))
        return box->currentText();
    if (auto* field = qobject_cast<QLineEdit*>(w))
        return field->text();
    return QString();
}

void OscSettingsTable::setText(const QString& name, const QString& text) {
    const int i = rowOf(name);
    if (i < 0)
        return;
    QWidget* w = cellWidget(i, 1);
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        const int index = box->findText(text);
        if (index >= 0)
            box->setCurrentIndex(index);
        else if (box->isEditable()) {
            box->setEditText(text);
            takeTypedColour(box);
        }
    } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
        field->setText(text);
    }
    m_committed[i] = text;
}

void OscSettingsTable::commit(int i) {
    const Row& r = rowTable[i];
    const QString name = QString::fromUtf8(r.name);
    const QString value = text(name);
    if (value == m_committed[i])
        return;
    if (r.kind == Kind::Integer || r.kind == Kind::Number) {
        bool ok = false;
        const double v = NumberText::toNumber(value, &ok);
        const bool limited = r.minimum <= r.maximum;
        if (!ok || value.isEmpty() || (limited && (v < r.minimum || v > r.maximum))) {
            setText(name, m_committed[i]);
            if (limited) {
                messages().warning(QStringLiteral("«%1»: допустимы значения от %2 до %3.")
                                       .arg(QString::fromUtf8(r.caption))
                                       .arg(r.minimum)
                                       .arg(r.maximum));
            } else {
                QApplication::beep();
            }
            return;
        }
    }
    if (r.kind == Kind::Colour)
        takeTypedColour(qobject_cast<QComboBox*>(cellWidget(i, 1)));
    const QString shown = text(name);
    if (shown == m_committed[i])
        return;
    m_committed[i] = shown;
    emit edited(name, shown);
}

int OscSettingsTable::choice(const QString& name) const {
    const int i = rowOf(name);
    auto* box = i < 0 ? nullptr : qobject_cast<QComboBox*>(cellWidget(i, 1));
    return box && rowTable[i].kind == Kind::Choice ? box->currentIndex() : -1;
}

void OscSettingsTable::setChoice(const QString& name, int index) {
    const int i = rowOf(name);
    auto* box = i < 0 ? nullptr : qobject_cast<QComboBox*>(cellWidget(i, 1));
    if (!box || rowTable[i].kind != Kind::Choice || index < 0 || index >= box->count())
        return;
    box->setCurrentIndex(index);
    m_committed[i] = box->currentText();
}

QColor OscSettingsTable::colour(const QString& name) const {
    const int i = rowOf(name);
    auto* box = i < 0 ? nullptr : qobject_cast<QComboBox*>(cellWidget(i, 1));
    if (!box || rowTable[i].kind != Kind::Colour)
        return QColor();
    // An item's own text is shown; its colour is the item's data.
    if (box->currentIndex() >= 0 && box->currentText() == box->itemText(box->currentIndex()))
        return box->currentData().value<QColor>();
    return OscColours::fromText(box->currentText());
}

void OscSettingsTable::setColour(const QString& name, const QColor& colour) {
    const int i = rowOf(name);
    auto* box = i < 0 ? nullptr : qobject_cast<QComboBox*>(cellWidget(i, 1));
    if (!box || rowTable[i].kind != Kind::Colour || !colour.isValid())
        return;
    int index = box->findData(colour);
    if (index < 0) {
        box->addItem(OscColours::swatch(colour), OscColours::text(colour), colour);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
    m_committed[i] = box->currentText();
}
