#include "params/unit_change.h"

#include "core/number_text.h"
#include "core/schema_document.h"
#include "params/cell_text.h"
#include "params/dependent_rules.h"
#include "params/editor_context.h"
#include "params/parameter_tree_model.h"
#include "params/row_content.h"
#include "params/row_sync.h"

#include <QDomElement>

namespace UnitChange {

namespace {

struct ReferenceOutput {
    const char* selector;
    const char* referenceLine; // the reference's line in the selector's list
    const char* dependent;
    bool pulse;
};

// Outputs that show the reference follow its unit and factor.
const ReferenceOutput referenceOutputs[] = {
    {"AOUT_DAC1", "Задание", "AOUT_KDAC1", false},
    {"AOUT_DAC2", "Задание", "AOUT_KDAC2", false},
    {"IMPOUT_PO1", "|Задание|", "IMPOUT_KPO1", true},
    {"IMPOUT_PO2", "|Задание|", "IMPOUT_KPO2", true},
};

const ReferenceOutput* referenceOutputFor(const QString& name) {
    for (const ReferenceOutput& o : referenceOutputs) {
        if (name == QLatin1String(o.selector))
            return &o;
    }
    return nullptr;
}

bool isOutputRow(const QString& name) {
    for (const ReferenceOutput& o : referenceOutputs) {
        if (name == QLatin1String(o.dependent))
            return true;
    }
    return false;
}

void followReference(EditorContext& ctx, ParameterTreeModel* tree, const ReferenceOutput& output) {
    const ParameterRow* selector = tree->findRow(QLatin1String(output.selector));
    ParameterRow* row = tree->findRow(QLatin1String(output.dependent));
    if (!selector || !row ||
        !RowContent::holdsLine(*ctx.doc, selector, QString::fromUtf8(output.referenceLine)))
        return;
    double factor = 0.0;
    const bool known = output.pulse ? DependentRules::pulseReferenceFactor(ctx, &factor)
                                    : DependentRules::analogReferenceFactor(ctx, &factor);
    if (!known)
        return;
    const ReferenceState& r = ctx.reference;
    RowContent::setUnit(row, r.unit, r.unitKind);
    bool ok = false;
    const double shown = ctx.doc->number(RowContent::name(row), &ok) * RowContent::factor(row);
    if (ok && r.previousFactor != 0.0)
        row->setText(clnValue,
                     CellText::number(CellText::roundTo(shown / r.previousFactor * r.factor, 2)));
    RowContent::setFactor(row, factor);
    ctx.outputFactors.insert(RowContent::name(row), factor);
}

} // namespace

// The two trees differ only in where their rows start and end; to be untangled with the
// unit handling of the numbers work.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void applyUnitChange(EditorContext& ctx, TreeKind kind, UnitKind unitKind) {
    SchemaDocument& doc = *ctx.doc;
    ParameterTreeModel* tree = ctx.tree(kind);
    QDomElement first;
    QDomElement last;
    if (kind == TreeKind::Main) {
        // The units follow the document; a change there moves the current factor to previous.
        const int speed = doc.integer(QStringLiteral("Units_Nr"));
        const int angle = doc.integer(QStringLiteral("Units_Ar"));
        if (speed != ctx.units.speedIndex) {
            ctx.units.previousSpeedFactor = ctx.units.speedFactor;
            ctx.units.setSpeedIndex(speed);
        }
        if (angle != ctx.units.angleIndex) {
            ctx.units.previousAngleFactor = ctx.units.angleFactor;
            ctx.units.setAngleIndex(angle);
        }
        ctx.reference.readModeFrom(doc);
        ctx.reference.previousFactor = ctx.reference.factor;
        ctx.reference.applyRules(doc, ctx.schemaType, ctx.units);
        if (ctx.events)
            ctx.events->referenceUpdated();
        const QDomElement init = doc.element(QStringLiteral("Init"));
        first = init.isNull() ? QDomElement() : init.nextSiblingElement();
    } else {
        const QDomElement monitor = doc.element(QStringLiteral("Monitor"));
        first = monitor.isNull() ? QDomElement() : monitor.nextSiblingElement();
        last = doc.element(QStringLiteral("Ar"));
    }

    for (QDomElement e = first; !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        ParameterRow* row = tree->findRow(name);
        if (row) {
            if (const ReferenceOutput* output = referenceOutputFor(name)) {
                followReference(ctx, tree, *output);
            } else {
                const QString unit = e.attribute(QStringLiteral("Unit"));
                const bool remake =
                    unitKind == UnitKind::Speed
                        ? DisplayUnits::isSpeedConverted(unit, name) && !isOutputRow(name)
                        : DisplayUnits::isAngleConverted(unit);
                // A row that cannot be re-made keeps what it showed.
                if (remake)
                    RowContent::refill(row, e, ctx.units, nullptr);
            }
        }
        if (e == last)
            break;
    }
    // The re-made rows include those a selector family presents; they return to the family's
    // caption, unit and factor, with the values shown by that factor.
    if (kind == TreeKind::Main)
        DependentRules::applyAfterUnitChange(ctx, kind);
    else
        RowSync::refreshMonitorValues(ctx);
}

void followDocumentUnits(EditorContext& ctx) {
    const SchemaDocument& doc = *ctx.doc;
    const struct {
        const char* name;
        int shown;
        int count;
        UnitKind kind;
    } units[] = {
        {"Units_Nr", ctx.units.speedIndex, DisplayUnits::speedUnitCount(), UnitKind::Speed},
        {"Units_Ar", ctx.units.angleIndex, DisplayUnits::angleUnitCount(), UnitKind::Angle},
    };
    for (const auto& u : units) {
        const QString name = QLatin1String(u.name);
        const int index = doc.integer(name);
        if (!doc.contains(name) || index == u.shown || index < 0 || index >= u.count)
            continue;
        // The parameter tree's change moves the factors; the monitor tree follows them.
        applyUnitChange(ctx, TreeKind::Main, u.kind);
        applyUnitChange(ctx, TreeKind::Monitor, u.kind);
    }
}

} // namespace UnitChange
