#include "params/row_look.h"

#include "core/number_text.h"
#include "core/schema_document.h"
#include "params/cell_text.h"
#include "params/editor_context.h"
#include "params/parameter_tree_model.h"
#include "params/row_content.h"

#include <QDomElement>

namespace RowLooks {

namespace {

// The stored number of a row's element; false when it is no number.
bool storedNumber(const EditorContext& ctx, const QString& name, double* stored,
                  QDomElement* element) {
    *element = ctx.doc->element(name);
    bool ok = false;
    *stored = NumberText::toNumber(RowContent::elementValue(*element), &ok);
    return ok;
}

void showStoredTimes(EditorContext& ctx, ParameterRow* row, double factor) {
    QDomElement e;
    double stored = 0.0;
    if (!storedNumber(ctx, RowContent::name(row), &stored, &e))
        return;
    row->setText(clnValue, RowContent::numberText(row, stored * factor));
}

void convertCell(EditorContext& ctx, ParameterRow* row, double k) {
    QDomElement e;
    double stored = 0.0;
    if (!storedNumber(ctx, RowContent::name(row), &stored, &e))
        return;
    row->setText(clnValue, CellText::number(CellText::roundTo(stored * k, 2)));
    const QString def = e.attribute(QStringLiteral("Def"));
    bool ok = false;
    const double d = NumberText::toNumber(def, &ok);
    if (ok && !def.isEmpty())
        row->setText(clnDefault, CellText::number(CellText::roundTo(d * k, 2)));
}

// A dependent element that the rules make read-only or editable again.
void setReadOnly(EditorContext& ctx, const QString& name, bool readOnly) {
    QDomElement e = ctx.doc->element(name);
    if (e.isNull())
        return;
    const QString ro = QStringLiteral("RO");
    if (readOnly)
        e.setAttribute(ro, QStringLiteral("1"));
    else if (e.attribute(ro) == QLatin1String("1"))
        e.setAttribute(ro, QStringLiteral("0"));
}

void showValue(EditorContext& ctx, ParameterRow* row, const RowLook& look, double factor) {
    switch (look.value) {
    case ValueShow::Keep:
        break;
    case ValueShow::Reshow:
        RowContent::showNumber(row, ctx.doc->element(look.name), factor);
        break;
    case ValueShow::StoredTimes:
        showStoredTimes(ctx, row, factor);
        break;
    case ValueShow::Fixed:
        row->setText(clnValue, look.fixedText);
        break;
    }
}

void applyRow(EditorContext& ctx, ParameterRow* row, const RowLook& look) {
    if (look.caption)
        row->setText(clnName, *look.caption);
    if (look.unit)
        RowContent::setUnit(row, *look.unit, look.unitKind);
    const double factor = look.factor.value_or(RowContent::factor(row));
    showValue(ctx, row, look, factor);
    if (look.factor)
        RowContent::setFactor(row, *look.factor);
    if (look.convert)
        convertCell(ctx, row, *look.convert);
}

// The row offers the choices; its value is also stored, so that the document never holds a
// mode the row no longer offers.
void applyChoice(EditorContext& ctx, ParameterRow* row, const ChoiceLook& look) {
    const ValueType type = RowContent::type(row);
    if (type == ValueType::Choice)
        RowContent::setChoices(row, CellText::splitItems(look.choices.join(QLatin1Char(';'))));
    if (look.valueIsDefault)
        row->setText(clnDefault, look.value);
    if (look.value.isEmpty())
        return;
    if (type == ValueType::Choice) {
        row->setText(clnValue, look.value);
        if (ctx.doc->value(look.name) != look.value)
            ctx.doc->setValue(look.name, look.value);
    } else if (type == ValueType::IndexedChoice) {
        // Indexed rows keep their full list; the index is the value's place in it.
        const int index = RowContent::choices(row).indexOf(look.value);
        bool ok = false;
        const double stored = ctx.doc->number(look.name, &ok);
        if (index >= 0) {
            row->setText(clnValue, look.value);
            if (!ok || stored != index)
                ctx.doc->setInteger(look.name, index);
        }
    }
}

} // namespace

void apply(EditorContext& ctx, TreeKind kind, const FamilyLook& look) {
    ParameterTreeModel* tree = ctx.tree(kind);
    if (look.choice) {
        if (ParameterRow* row = tree->findRow(look.choice->name))
            applyChoice(ctx, row, *look.choice);
    }
    for (const RowLook& r : look.rows) {
        if (r.readOnly)
            setReadOnly(ctx, r.name, *r.readOnly);
        if (ParameterRow* row = tree->findRow(r.name))
            applyRow(ctx, row, r);
    }
    if (look.memory == FactorMemory::None || look.rows.isEmpty())
        return;
    std::optional<double> kept = look.rows.first().factor;
    if (!kept) {
        if (const ParameterRow* first = tree->findRow(look.rows.first().name))
            kept = RowContent::factor(first);
    }
    if (!kept)
        return;
    QHash<QString, double>& memory =
        look.memory == FactorMemory::Input ? ctx.inputFactors : ctx.outputFactors;
    memory.insert(look.memoryKey, *kept);
}

} // namespace RowLooks
