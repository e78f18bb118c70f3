#include "params/row_sync.h"

#include "core/number_text.h"
#include "core/schema_document.h"
#include "params/cell_text.h"
#include "params/display_units.h"
#include "params/editor_context.h"
#include "params/parameter_tree_model.h"
#include "params/row_content.h"

#include <QDomElement>
#include <cmath>

namespace RowSync {

namespace {

// Rows whose display factor cell is the whole truth even when it reads 1: the frequencies
// that keep their unit and the rows whose factor a selector decides. The angle exceptions
// are the last twelve.
const char* const factorExceptions[] = {
    "Fpwm",        "Fsnom1",     "Fsnom2",      "Fsnom3",      "Fsnom4",      "Fsmax1",
    "AOUT_KDAC1",  "AOUT_KDAC2", "IMPOUT_KPO1", "IMPOUT_KPO2", "FUNC1_Level", "FUNC1_Hyst",
    "FUNC2_Level", "FUNC2_Hyst", "FUNC3_Level", "FUNC3_Hyst",  "FUNC4_Level", "FUNC4_Hyst",
};
constexpr int exceptionCount = sizeof(factorExceptions) / sizeof(factorExceptions[0]);
constexpr int angleExceptionsFrom = exceptionCount - 12;

bool isException(const QString& name, int from) {
    for (int i = from; i < exceptionCount; ++i) {
        if (name == QLatin1String(factorExceptions[i]))
            return true;
    }
    return false;
}

double syncFactor(const EditorContext& ctx, const ParameterRow* row, const QString& name) {
    const double scale = RowContent::factor(row);
    if (scale != 1.0)
        return scale;
    const std::optional<UnitKind> unit = RowContent::unitKind(row);
    if (unit == UnitKind::Speed && !isException(name, 0))
        return ctx.units.speedFactor;
    if (unit == UnitKind::Angle && !isException(name, angleExceptionsFrom))
        return ctx.units.angleFactor;
    return scale;
}

const QString referenceName = QStringLiteral("Zadanie");

// The monitored reference is shown in the control panel's reference unit; the other
// monitored values like the parameters.
double monitorFactor(const EditorContext& ctx, const ParameterRow* row, const QString& name) {
    return name == referenceName ? ctx.reference.factor : syncFactor(ctx, row, name);
}

// Sets the cell unless it already shows the text; false when nothing changed.
bool takeText(ParameterRow* row, const QString& text) {
    if (row->text(clnValue) == text)
        return false;
    row->setText(clnValue, text);
    return true;
}

bool indexLine(const QString& text, const QString& items, QString* line) {
    bool ok = false;
    const double number = NumberText::toNumber(text, &ok);
    if (!ok || number != std::floor(number))
        return false;
    // An index no int holds (1e10, inf) names no choice, like any other index past the list:
    // the line is empty. It must not reach an int conversion.
    bool fits = false;
    const int index = NumberText::exactInt(number, &fits);
    *line = fits ? CellText::itemLine(items, index) : QString();
    return true;
}

} // namespace

bool syncRowFromXml(EditorContext& ctx, TreeKind kind, const QString& name) {
    ParameterRow* row = ctx.tree(kind)->findRow(name);
    const QDomElement e = ctx.doc->element(name);
    if (!row || e.isNull())
        return true;
    const ValueType type = RowContent::type(row);
    const QString text = RowContent::elementValue(e);
    switch (type) {
    case ValueType::Flag:
    case ValueType::Choice:
    case ValueType::Text:
        return takeText(row, text);
    case ValueType::Number: {
        bool ok = false;
        const double stored = NumberText::toNumber(text, &ok);
        int decimals = 0;
        if (!ok || !RowContent::decimalPlaces(e, &decimals))
            return true;
        const double f =
            kind == TreeKind::Monitor ? monitorFactor(ctx, row, name) : syncFactor(ctx, row, name);
        return takeText(row, CellText::number(CellText::roundTo(stored * f, decimals)));
    }
    case ValueType::IndexedChoice: {
        const QString items = e.attribute(QStringLiteral("Items"));
        RowContent::setChoices(row, items);
        QString line;
        if (!indexLine(text, items, &line))
            return true;
        return takeText(row, line);
    }
    case ValueType::Date: {
        const QDate date = CellText::toDate(text);
        if (date.isValid())
            row->setText(clnValue, CellText::dateText(date));
        return true;
    }
    case ValueType::Time: {
        const QTime time = CellText::toTime(text);
        if (time.isValid())
            row->setText(clnValue, CellText::timeText(time));
        return true;
    }
    default:
        return true;
    }
}

bool displayNumber(const EditorContext& ctx, TreeKind kind, const QString& name, double* value) {
    const ParameterRow* row = ctx.tree(kind)->findRow(name);
    if (!row || RowContent::type(row) != ValueType::Number)
        return false;
    bool ok = false;
    const double stored = ctx.doc->number(name, &ok);
    if (!ok)
        return false;
    *value = stored * (kind == TreeKind::Monitor ? monitorFactor(ctx, row, name)
                                                 : syncFactor(ctx, row, name));
    return true;
}

void refreshMonitorValues(EditorContext& ctx) {
    const QList<ParameterRow*> rows = ctx.monitorTree->rowsInOrder();
    for (int i = 1; i < rows.size(); ++i) {
        ParameterRow* row = rows.at(i);
        const QDomElement e = ctx.doc->element(RowContent::name(row));
        if (e.isNull() || !e.hasAttribute(QStringLiteral("Type")))
            continue;
        const QString text = RowContent::elementValue(e);
        switch (RowContent::type(row)) {
        case ValueType::Flag:
        case ValueType::Choice:
        case ValueType::Text:
            row->setText(clnValue, text);
            break;
        case ValueType::Number: {
            // The document holds stored units; the row shows the window's units.
            const QString name = RowContent::name(row);
            if (name == referenceName)
                RowContent::setUnit(row, ctx.reference.unit);
            bool ok = false;
            const double v = NumberText::toNumber(text, &ok) * monitorFactor(ctx, row, name);
            int decimals = 0;
            if (ok && RowContent::decimalPlaces(e, &decimals))
                row->setText(clnValue, CellText::number(CellText::roundTo(v, decimals)));
            break;
        }
        case ValueType::IndexedChoice: {
            const QString items = e.attribute(QStringLiteral("Items"));
            QString line;
            if (indexLine(text, items, &line))
                row->setText(clnValue, line);
            if (const QString range = CellText::choiceRange(items); !range.isEmpty())
                row->setText(clnRange, range);
            break;
        }
        case ValueType::Date: {
            const QDate date = CellText::toDate(text);
            if (date.isValid())
                row->setText(clnValue, CellText::dateText(date));
            break;
        }
        case ValueType::Time: {
            const QTime time = CellText::toTime(text);
            if (time.isValid())
                row->setText(clnValue, CellText::timeText(time));
            break;
        }
        default:
            break;
        }
    }
}

} // namespace RowSync
