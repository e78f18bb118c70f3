#include "schema/row_content.h"

#include "core/number_text.h"
#include "schema/cell_text.h"
#include "schema/display_units.h"
#include "schema/row_record.h"
#include "schema/tree_columns.h"

#include <QDomElement>
#include <QTreeWidgetItem>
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

int typeOf(const QDomElement& e) {
    bool ok = false;
    const int t = e.attribute(attrType).trimmed().toInt(&ok);
    return ok ? t : 0;
}

// Value, default and range of a number row shown with factor f (step 5, type 3).
bool fillNumber(QTreeWidgetItem* row, const QDomElement& e, double f, QString* error) {
    const QString text = elementValue(e);
    setFactor(row, f);
    int decimals = 0;
    if (!decimalPlaces(e, &decimals)) {
        fail(error, e, QStringLiteral("у числового параметра нет числа знаков DecPl"));
        return false;
    }
    RowRecord record = RowRecords::of(row);
    record.decimals = decimals;
    RowRecords::store(row, record);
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
bool fillContent(QTreeWidgetItem* row, const QDomElement& e, const DisplayUnits& units,
                 QString* error) {
    const QString elementName = e.tagName();
    const QString storedUnit = e.attribute(attrUnit);
    const bool speed = DisplayUnits::isSpeedConverted(storedUnit, elementName);
    const bool angle = DisplayUnits::isAngleConverted(storedUnit);

    row->setText(clnUnit, speed ? units.speedUnit : angle ? units.angleUnit : storedUnit);
    row->setText(clnDefault, e.attribute(attrDef));
    row->setText(clnDescription,
                 e.hasAttribute(attrDescr) ? e.attribute(attrDescr) : row->text(clnName));

    const QString text = elementValue(e);
    switch (typeOf(e)) {
    case 1:
    case 4:
        row->setText(clnValue, text);
        break;
    case 2:
        row->setText(clnValue, text);
        setChoices(row, CellText::splitItems(e.attribute(attrItems)));
        break;
    case 3:
        if (!fillNumber(row, e, speed ? units.speedFactor : angle ? units.angleFactor : 1.0, error))
            return false;
        break;
    case 5: {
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
        if (items == QStringLiteral("Выкл;Вкл"))
            row->setText(clnRange, QStringLiteral("Вкл / Выкл"));
        break;
    }
    case 6: {
        const QDate date = CellText::toDate(text);
        row->setText(clnValue, date.isValid() ? CellText::dateText(date) : text);
        break;
    }
    case 7: {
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

bool fill(QTreeWidgetItem* row, const QDomElement& e, const DisplayUnits& units, QString* error) {
    const int t = typeOf(e);
    // Editable only as far as the tree lets it (the value column); marks are never toggled by
    // a click, and rows are not dragged.
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    row->setText(clnType, e.attribute(attrType));
    row->setText(clnXMLName, e.tagName());
    row->setText(clnAccess, e.attribute(attrAccess));
    RowRecord record;
    record.name = e.tagName();
    record.type = t;
    record.access = e.attribute(attrAccess);
    RowRecords::store(row, record);
    row->setText(clnName, e.hasAttribute(attrName) ? e.attribute(attrName) : e.tagName());
    if (t > 0)
        row->setText(clnEdited, QStringLiteral("0"));
    return fillContent(row, e, units, error);
}

bool refill(QTreeWidgetItem* row, const QDomElement& e, const DisplayUnits& units, QString* error) {
    return fillContent(row, e, units, error);
}

bool showNumber(QTreeWidgetItem* row, const QDomElement& e, double factor) {
    return typeOf(e) == 3 && fillNumber(row, e, factor, nullptr);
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

int type(const QTreeWidgetItem* row) {
    return RowRecords::of(row).type;
}

QString name(const QTreeWidgetItem* row) {
    const QString recorded = RowRecords::of(row).name;
    return recorded.isEmpty() ? row->text(clnXMLName) : recorded;
}

double factor(const QTreeWidgetItem* row) {
    return RowRecords::of(row).factor;
}

bool hasFactor(const QTreeWidgetItem* row) {
    return RowRecords::of(row).hasFactor;
}

void setFactor(QTreeWidgetItem* row, double factor) {
    row->setText(clnScale, CellText::number(factor));
    RowRecord record = RowRecords::of(row);
    record.factor = factor;
    record.hasFactor = true;
    RowRecords::store(row, record);
}

QStringList choices(const QTreeWidgetItem* row) {
    return RowRecords::of(row).choices;
}

void setChoices(QTreeWidgetItem* row, const QString& cellItems) {
    row->setText(clnItems, cellItems);
    RowRecord record = RowRecords::of(row);
    record.choices = CellText::choiceLines(cellItems);
    RowRecords::store(row, record);
}

int shownDecimals(const QTreeWidgetItem* row) {
    return RowRecords::of(row).decimals;
}

} // namespace RowContent
