#include "params/param_tree_builder.h"

#include "core/schema_document.h"
#include "params/dependent_rules.h"
#include "params/editor_context.h"
#include "params/parameter_tree_model.h"
#include "params/row_content.h"

#include <QDomElement>
#include <memory>

namespace ParamTreeBuilder {

namespace {

const QString attrType = QStringLiteral("Type");

// The value of a placement attribute; an empty one counts as missing.
QString placement(const QDomElement& e, const char* attribute) {
    return e.attribute(QLatin1String(attribute)).trimmed();
}

// Level of a row: 1 for a top-level row. The walk is short because no row is ever placed
// deeper than MaxRowDepth.
int levelOf(const ParameterRow* row) {
    int level = 0;
    for (; row; row = row->parent())
        ++level;
    return level;
}

// Where a new row goes: last under Parent, last beside Prev's row or before Next's (first that
// is present). *parent nullptr means the top level; *position -1 means last.
bool findPlace(ParameterTreeModel* tree, const QDomElement& e, ParameterRow** parent, int* position,
               QString* error) {
    const auto missing = [&](const QString& kind, const QString& name) {
        if (error)
            *error = QStringLiteral("%1: строка %2 \"%3\" не найдена").arg(e.tagName(), kind, name);
        return false;
    };
    *parent = nullptr;
    *position = -1;
    const QString parentName = placement(e, "Parent");
    if (!parentName.isEmpty()) {
        ParameterRow* p = tree->findRow(parentName);
        if (!p)
            return missing(QStringLiteral("Parent"), parentName);
        if (levelOf(p) >= MaxRowDepth) {
            if (error) {
                *error = QStringLiteral("%1: строки вложены глубже %2 уровней")
                             .arg(e.tagName())
                             .arg(MaxRowDepth);
            }
            return false;
        }
        *parent = p;
        return true;
    }
    const QString prev = placement(e, "Prev");
    if (!prev.isEmpty()) {
        ParameterRow* r = tree->findRow(prev);
        if (!r)
            return missing(QStringLiteral("Prev"), prev);
        *parent = r->parent();
        return true;
    }
    const QString next = placement(e, "Next");
    if (!next.isEmpty()) {
        ParameterRow* r = tree->findRow(next);
        if (!r)
            return missing(QStringLiteral("Next"), next);
        *parent = r->parent();
        *position = r->position();
        return true;
    }
    return true;
}

QString missingMarker(const char* name) {
    return QStringLiteral("в схеме нет элемента %1").arg(QLatin1String(name));
}

// Rows for the elements from `first` through `last` (both included), in one update; the
// tree is empty again when any of them fails.
bool buildRange(ParameterTreeModel* tree, const QDomElement& first, const QDomElement& last,
                const DisplayUnits& units, QString* error) {
    ParameterTreeModel::Rebuild rebuild(*tree);
    tree->clear();
    bool ok = true;
    for (QDomElement e = first; !e.isNull(); e = e.nextSiblingElement()) {
        if (!addParamRow(tree, e, units, error)) {
            ok = false;
            break;
        }
        if (e == last)
            break;
    }
    if (!ok)
        tree->clear();
    return ok;
}

} // namespace

bool addParamRow(ParameterTreeModel* tree, const QDomElement& e, const DisplayUnits& units,
                 QString* error) {
    if (!e.hasAttribute(attrType))
        return true;
    auto row = std::make_unique<ParameterRow>();
    if (!RowContent::fill(row.get(), e, units, error))
        return false;
    ParameterRow* parent = nullptr;
    int position = -1;
    if (!findPlace(tree, e, &parent, &position, error))
        return false;
    tree->insertRow(parent, position, std::move(row));
    return true;
}

void readUnits(EditorContext& ctx) {
    ctx.units.setSpeedIndex(ctx.doc->integer(QStringLiteral("Units_Nr")));
    ctx.units.setAngleIndex(ctx.doc->integer(QStringLiteral("Units_Ar")));
    ctx.units.previousSpeedFactor = 1.0;
    ctx.units.previousAngleFactor = 1.0;
}

bool buildMonitorTree(EditorContext& ctx, QString* error) {
    readUnits(ctx);
    const QDomElement first = ctx.doc->element(QStringLiteral("Monitor"));
    const QDomElement last = ctx.doc->element(QStringLiteral("HardRelease"));
    if (first.isNull() || last.isNull()) {
        if (error)
            *error = missingMarker(first.isNull() ? "Monitor" : "HardRelease");
        ctx.monitorTree->clear();
        return false;
    }
    return buildRange(ctx.monitorTree, first, last, ctx.units, error);
}

bool buildMainTree(EditorContext& ctx, QString* error) {
    readUnits(ctx);
    ctx.reference.readModeFrom(*ctx.doc);
    ctx.reference.applyRules(*ctx.doc, ctx.schemaType, ctx.units);
    ctx.inputFactors.clear();
    ctx.outputFactors.clear();
    const QDomElement init = ctx.doc->element(QStringLiteral("Init"));
    if (init.isNull()) {
        if (error)
            *error = missingMarker("Init");
        ctx.mainTree->clear();
        return false;
    }
    const QDomElement first = init.nextSiblingElement();
    if (first.isNull()) {
        ctx.mainTree->clear();
        return true;
    }
    ParameterTreeModel::Rebuild rebuild(*ctx.mainTree);
    if (!buildRange(ctx.mainTree, first, QDomElement(), ctx.units, error))
        return false;
    DependentRules::applyAll(ctx, TreeKind::Main);
    return true;
}

} // namespace ParamTreeBuilder
