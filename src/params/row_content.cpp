#include "params/row_content.h"

#include "core/number_text.h"
#include "core/schema_document.h"
#include "params/cell_text.h"
#include "params/display_units.h"
#include "params/parameter_row.h"
#include "params/tree_columns.h"

#include <QDomElement>

#include <cmath>

namespace RowContent {

namespace {

const QString attrType = QStringLiteral("Type");
const QString attrAccess = QStringLiteral("access");
const QString attrName = QStringLiteral("Name");
const QString attrUnit = QStringLiteral("Unit");
const QString attrDef = QStringLiteral("Def");
const QString attrDescr = QStringLiteral("Descr");
const QString attrItems = QStringLiteral("Items");
const QString attrDecPl = QStringLiteral("DecPl");
const QString attrMin = QStringLiteral("Min");
const QString attrMax = QStringLiteral("Max");
const QString attrDimen = QStringLiteral("Dimen");

QString fail(QString* error, const QDomElement& e, const QString& why) {
    if (error)
        *error = QStringLiteral("%1: %2").arg(e.tagName(), why);
    return QString();
}

ValueType typeOf(const QDomElement& e) {
    bool ok = false;
    const int t = e.attribute(attrType).trimmed().toInt(&ok);
    return ok ? ValueTypes::fromCode(t) : ValueType::Group;
}

// Value, default and range of a number row shown with factor f (step 5, type 3).
bool fillNumber(ParameterRow* row, const QDomElement& e, double f, QString* error) {
    const QString text = elementValue(e);
    setFactor(row, f);
    int decimals = 0;
    if (!decimalPlaces(e, &decimals)) {
        fail(error, e, QStringLiteral("у числового параметра нет числа знаков DecPl"));
        return false;
    }
    RowRecord record = row->record();
    record.decimals = decimals;
    row->setRecord(record);
    bool ok = false;
    const double stored = NumberText::toNumber(text, &ok);
    if (!ok) {
        fail(error, e, QStringLiteral("значение \"%1\" не является числом").arg(text));
        return false;
    }
    row->setText(clnValue, CellText::number(CellText::roundTo(stored * f, decimals)));
    const QString def = e.attribute(attrDef);
    if (!def.isEmpty()) {
        const double d = NumberText::toNumber(def, &ok);
        if (ok)
            row->setText(clnDefault, CellText::number(CellText::roundTo(d * f, decimals)));
    }
    QString range;
    if (e.hasAttribute(attrMin) && e.hasAttribute(attrMax)) {
        bool okMin = false;
        bool okMax = false;
        const double min = NumberText::toNumber(e.attribute(attrMin), &okMin);
        const double max = NumberText::toNumber(e.attribute(attrMax), &okMax);
        if (okMin && okMax) {
            range = CellText::number(CellText::roundTo(min * f, decimals)) +
                    QStringLiteral(" .. ") + CellText::number(CellText::roundTo(max * f, decimals));
            if (e.hasAttribute(attrDimen))
                range += QStringLiteral(" , шаг ") + e.attribute(attrDimen);
            else if (decimals != 0)
                range += QStringLiteral(" , шаг ") + CellText::number(std::pow(10.0, -decimals));
        }
    }
    row->setText(clnRange, range);
    return true;
}

// Steps 3 to 5 of making a row.
bool fillContent(ParameterRow* row, const QDomElement& e, const DisplayUnits& units,
                 QString* error) {
    const QString elementName = e.tagName();
    const QString storedUnit = e.attribute(attrUnit);
    const bool speed = DisplayUnits::isSpeedConverted(storedUnit, elementName);
    const bool angle = DisplayUnits::isAngleConverted(storedUnit);

    // The kind is the stored unit's: a converted unit is of the same kind, and a frequency
    // that keeps its unit is a speed unit still (its factor is decided by name).
    setUnit(row,
            speed   ? units.speedUnit
            : angle ? units.angleUnit
                    : storedUnit,
            DisplayUnits::kindOf(storedUnit));
    row->setText(clnDefault, e.attribute(attrDef));
    row->setText(clnDescription,
                 e.hasAttribute(attrDescr) ? e.attribute(attrDescr) : row->text(clnName));

    const QString text = elementValue(e);
    switch (typeOf(e)) {
    case ValueType::Flag:
    case ValueType::Text:
        row->setText(clnValue, text);
        break;
    case ValueType::Choice:
        row->setText(clnValue, text);
        setChoices(row, CellText::splitItems(e.attribute(attrItems)));
        break;
    case ValueType::Number:
        if (!fillNumber(row, e, speed ? units.speedFactor : angle ? units.angleFactor : 1.0, error))
            return false;
        break;
    case ValueType::IndexedChoice: {
        const QString items = e.attribute(attrItems);
        setChoices(row, items);
        // The stored index must be a whole number an int holds (not a fraction, 1e10 or inf).
        // A whole index past the list is what a receive stores when the drive knows more
        // choices than the template: the file must still open, and the row shows no line.
        bool ok = false;
        const double number = NumberText::toNumber(text, &ok);
        const int index = ok ? NumberText::exactInt(number, &ok) : 0;
        if (!ok) {
            fail(error, e, QStringLiteral("индекс \"%1\" не является целым числом").arg(text));
            return false;
        }
        row->setText(clnValue, CellText::itemLine(items, index));
        if (const QString range = CellText::choiceRange(items); !range.isEmpty())
            row->setText(clnRange, range);
        break;
    }
    case ValueType::Date: {
        const QDate date = CellText::toDate(text);
        row->setText(clnValue, date.isValid() ? CellText::dateText(date) : text);
        break;
    }
    case ValueType::Time: {
        const QTime time = CellText::toTime(text);
        row->setText(clnValue, time.isValid() ? CellText::timeText(time) : text);
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace

bool fill(ParameterRow* row, const QDomElement& e, const DisplayUnits& units, QString* error) {
    RowRecord record;
    record.name = e.tagName();
    record.type = typeOf(e);
    record.access = e.attribute(attrAccess);
    row->setRecord(record);
    row->setText(clnName, e.hasAttribute(attrName) ? e.attribute(attrName) : e.tagName());
    return fillContent(row, e, units, error);
}

bool refill(ParameterRow* row, const QDomElement& e, const DisplayUnits& units, QString* error) {
    return fillContent(row, e, units, error);
}

bool showNumber(ParameterRow* row, const QDomElement& e, double factor) {
    return typeOf(e) == ValueType::Number && fillNumber(row, e, factor, nullptr);
}

QString elementValue(const QDomElement& e) {
    QString text;
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText() || n.isCDATASection())
            text += n.nodeValue();
        else if (n.isElement())
            return QString();
    }
    return text;
}

bool decimalPlaces(const QDomElement& e, int* decimals) {
    if (!e.hasAttribute(attrDecPl))
        return false;
    bool ok = false;
    const double number = NumberText::toNumber(e.attribute(attrDecPl), &ok);
    bool integral = false;
    const int d = NumberText::exactInt(number, &integral);
    if (!ok || !integral || d < 0 || d > 15)
        return false;
    *decimals = d;
    return true;
}

QString chosenLine(const SchemaDocument& doc, const ParameterRow* row) {
    QString stored = doc.value(name(row));
    if (type(row) != ValueType::IndexedChoice)
        return stored;
    bool number = false;
    const double value = NumberText::toNumber(stored, &number);
    bool whole = false;
    const int index = NumberText::exactInt(value, &whole);
    return number && whole ? choices(row).value(index) : QString();
}

int chosenIndex(const SchemaDocument& doc, const ParameterRow* row) {
    if (type(row) != ValueType::IndexedChoice)
        return -1;
    const QString stored = doc.value(name(row));
    bool number = false;
    const double value = NumberText::toNumber(stored, &number);
    bool whole = false;
    const int index = NumberText::exactInt(value, &whole);
    return number && whole && index >= 0 && index < choices(row).size() ? index : -1;
}

bool holdsLine(const SchemaDocument& doc, const ParameterRow* row, const QString& line) {
    const int index = chosenIndex(doc, row);
    return index >= 0 && index == choices(row).indexOf(line);
}

ValueType type(const QDomElement& element) {
    return typeOf(element);
}

ValueType type(const ParameterRow* row) {
    return row->record().type;
}

QString name(const ParameterRow* row) {
    return row->record().name;
}

double factor(const ParameterRow* row) {
    return row->record().factor;
}

bool hasFactor(const ParameterRow* row) {
    return row->record().hasFactor;
}

void setUnit(ParameterRow* row, const QString& unit, std::optional<UnitKind> kind) {
    row->setText(clnUnit, unit);
    RowRecord record = row->record();
    if (record.unitKind == kind)
        return;
    record.unitKind = kind;
    row->setRecord(record);
}

void setUnit(ParameterRow* row, const QString& unit) {
    setUnit(row, unit, DisplayUnits::kindOf(unit));
}

std::optional<UnitKind> unitKind(const ParameterRow* row) {
    return row->record().unitKind;
}

void setFactor(ParameterRow* row, double factor) {
    RowRecord record = row->record();
    record.factor = factor;
    record.hasFactor = true;
    row->setRecord(record);
}

QStringList choices(const ParameterRow* row) {
    return row->record().choices;
}

void setChoices(ParameterRow* row, const QString& cellItems) {
    RowRecord record = row->record();
    if (record.itemsText == cellItems)
        return;
    record.itemsText = cellItems;
    record.choices = CellText::choiceLines(cellItems);
    row->setRecord(record);
}

QString numberText(const ParameterRow* row, double shown) {
    const int decimals = row->record().decimals;
    return CellText::number(decimals < 0 ? shown : CellText::roundTo(shown, decimals));
}

int shownDecimals(const ParameterRow* row) {
    return row->record().decimals;
}

} // namespace RowContent
