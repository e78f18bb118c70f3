#include "params/commit.h"

#include "core/number_text.h"
#include "core/schema_document.h"
#include "params/cell_text.h"
#include "params/dependent_rules.h"
#include "params/display_units.h"
#include "params/drive_seam.h"
#include "params/editor_context.h"
#include "params/parameter_tree_model.h"
#include "params/row_content.h"
#include "params/row_sync.h"
#include "params/unit_change.h"

#include <QDomElement>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace Commit {

namespace {

const QString noFunction = QStringLiteral("###");
const QString currentLimit = QStringLiteral("Iогр");

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Settings that are shown in the speed unit without a Unit of their own.
bool isSpeedSetting(const QString& name) {
    static const char* const bases[] = {"TR_UPmax", "TR_DOWNmax", "ZI_Nr_2zone"};
    for (const char* base : bases) {
        for (int set = 1; set <= 4; ++set) {
            if (name == QLatin1String(base) + QString::number(set))
                return true;
        }
    }
    return false;
}

std::optional<double> attributeNumber(const QDomElement& e, const char* attribute) {
    const QString text = e.attribute(QLatin1String(attribute)).trimmed();
    bool ok = false;
    const double v = NumberText::toNumber(text, &ok);
    if (text.isEmpty() || !ok)
        return std::nullopt;
    return v;
}

struct NumberResult {
    double cell;
    double stored;
    bool clamped;
};

// What enters a row, by type: a number in display units, the position of an indexed choice,
// the text of every other type.
struct Entry {
    double number = 0.0;
    int index = -1;
    QString text;
};

// Snap, factor, clamp, convert back: nothing is touched until all of it succeeded.
bool numberSteps(const EditorContext& ctx, const ParameterRow* row, const QDomElement& e,
                 double entered, NumberResult* out, QString* error) {
    double v = entered;
    const double f = displayFactor(ctx, row);
    if (f == 0.0 || !std::isfinite(f))
        return fail(error, QStringLiteral("%1: нет множителя единиц").arg(e.tagName()));
    if (const std::optional<double> step = attributeNumber(e, "Dimen"); step && *step != 0.0)
        v = snapToStep(v, *step);
    const std::optional<double> min = attributeNumber(e, "Min");
    const std::optional<double> max = attributeNumber(e, "Max");
    if (min && max) {
        out->clamped = v < *min * f || v > *max * f;
        if (v < *min * f)
            v = *min * f;
        else if (v > *max * f)
            v = *max * f;
    }
    out->cell = v;
    out->stored = v / f;
    return true;
}

// Per-set names: "Zp3" -> base "Zp", set 3.
bool splitSetName(const QString& name, const QString& base, int* set) {
    if (name.size() != base.size() + 1 || !name.startsWith(base))
        return false;
    const int n = name.back().digitValue();
    if (n < 1 || n > 4)
        return false;
    *set = n;
    return true;
}

// Values the program computes from the one just edited. They preview what the drive will make
// of the edit; a value read from the drive is stored as the drive holds it, so a read never
// runs them.
void derivedValues(EditorContext& ctx, const QString& name) {
    SchemaDocument& doc = *ctx.doc;
    int set = 0;
    if (ctx.schemaType == SchemaType::Vsc) {
        for (const char* base : {"Enom", "Zp", "Nrnom"}) {
            if (!splitSetName(name, QLatin1String(base), &set))
                continue;
            const QString n = QString::number(set);
            bool okE = false;
            bool okZ = false;
            bool okN = false;
            const double enom = doc.number(QStringLiteral("Enom") + n, &okE);
            const double zp = doc.number(QStringLiteral("Zp") + n, &okZ);
            const double nrnom = doc.number(QStringLiteral("Nrnom") + n, &okN);
            // sqrt(2/3); a missing or zero divisor leaves PsiF as it is.
            if (okE && okZ && okN && zp != 0.0 && nrnom != 0.0) {
                doc.setNumber(QStringLiteral("PsiF") + n,
                              enom * 0.8164965809277260327 / zp / nrnom);
                RowSync::syncRowFromXml(ctx, TreeKind::Main, QStringLiteral("PsiF") + n);
            }
        }
    }
    if (ctx.schemaType == SchemaType::Vic &&
        splitSetName(name, QStringLiteral("RegEDS_K_Ref"), &set)) {
        const QString target = QStringLiteral("RegEDS_Ref%1").arg(set);
        doc.setNumber(target, doc.number(name) * 380.0);
        RowSync::syncRowFromXml(ctx, TreeKind::Main, target);
    }
}

// The reference's limit follows the active Nrmax, edited or read; no value changes.
void referenceLimit(EditorContext& ctx, const QString& name, double cell) {
    if (name == ctx.activeName(QStringLiteral("Nrmax")) && ctx.reference.trEna == 0 &&
        ctx.reference.rsEna == 1) {
        ctx.reference.setMaximum(cell);
        if (ctx.events)
            ctx.events->referenceUpdated();
    }
}

// Re-reads the reference mode and applies the reference rules to the tree; the parameter
// tree's unit change does both itself.
void referenceModeChanged(EditorContext& ctx, TreeKind kind, UnitKind unitKind) {
    if (kind != TreeKind::Main) {
        ctx.reference.readModeFrom(*ctx.doc);
        ctx.reference.previousFactor = ctx.reference.factor;
        ctx.reference.applyRules(*ctx.doc, ctx.schemaType, ctx.units);
        if (ctx.events)
            ctx.events->referenceUpdated();
    }
    UnitChange::applyUnitChange(ctx, kind, unitKind);
}

// Sets an indexed row back to "no function" (index 0).
ParameterRow* resetToNoFunction(EditorContext& ctx, TreeKind kind, const QString& name) {
    ParameterRow* row = ctx.tree(kind)->findRow(name);
    if (!row)
        return nullptr;
    row->setText(clnValue, noFunction);
    ctx.doc->setInteger(name, 0);
    return row;
}

// Where a stored choice came from: an edit, or the drive, whose other values stay as it holds
// them.
enum class ChoiceFrom { Edit, Drive };

// Steps after an indexed choice was stored; returns the rows the rules reset.
// The order of the steps is the order the rules must run in; to be untangled when the
// exclusivity rules become a table.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
QList<ParameterRow*> indexedSteps(EditorContext& ctx, TreeKind kind, ParameterRow* row, int index,
                                  ChoiceFrom from) {
    const QString name = RowContent::name(row);
    QList<ParameterRow*> reset;

    if (name == ctx.activeName(QStringLiteral("TR_In")) ||
        name == ctx.activeName(QStringLiteral("TR_Ena"))) {
        ctx.reference.readModeFrom(*ctx.doc);
        referenceModeChanged(ctx, kind,
                             ctx.reference.isAngleBased() ? UnitKind::Angle : UnitKind::Speed);
    }
    if (name == ctx.activeName(QStringLiteral("RS_Ena")))
        referenceModeChanged(ctx, kind, UnitKind::Speed);
    if (name == QLatin1String("Units_Nr") && index >= 0 && index < DisplayUnits::speedUnitCount()) {
        ctx.units.previousSpeedFactor = ctx.units.speedFactor;
        ctx.units.setSpeedIndex(index);
        UnitChange::applyUnitChange(ctx, TreeKind::Main, UnitKind::Speed);
        UnitChange::applyUnitChange(ctx, TreeKind::Monitor, UnitKind::Speed);
    }
    if (name == QLatin1String("Units_Ar") && index >= 0 && index < DisplayUnits::angleUnitCount()) {
        ctx.units.previousAngleFactor = ctx.units.angleFactor;
        ctx.units.setAngleIndex(index);
        UnitChange::applyUnitChange(ctx, TreeKind::Main, UnitKind::Angle);
        UnitChange::applyUnitChange(ctx, TreeKind::Monitor, UnitKind::Angle);
    }

    // At most one input limits the current. The input that gave it up is presented anew.
    static const char* const inputs[] = {"Control_VIN1", "Control_VIN2", "Control_CIN1",
                                         "Control_CIN2"};
    if (from == ChoiceFrom::Edit && index >= 0 &&
        index == RowContent::choices(row).indexOf(currentLimit)) {
        for (const char* input : inputs) {
            const QString other = QLatin1String(input);
            const ParameterRow* otherRow = ctx.tree(kind)->findRow(other);
            if (other == name || !otherRow ||
                !RowContent::holdsLine(*ctx.doc, otherRow, currentLimit))
                continue;
            if (ParameterRow* r = resetToNoFunction(ctx, kind, other)) {
                reset << r;
                DependentRules::apply(ctx, kind, other);
            }
        }
    }

    const bool comparator =
        name.startsWith(QLatin1String("FUNC")) && name.endsWith(QLatin1String("_Val"));
    if (!comparator && DependentRules::isSelector(name))
        DependentRules::apply(ctx, kind, name);

    // No two discrete inputs keep the same function: the function is the stored index, which
    // the drive acts on, whatever its line reads (two reserved ones may read alike). Index 0 is
    // no function, and an index with no line in the list names none either.
    static const QRegularExpression linName(QStringLiteral("^LIN([1-9]|1[0-2])$"));
    if (from == ChoiceFrom::Edit && linName.match(name).hasMatch() && index > 0 &&
        index < RowContent::choices(row).size()) {
        for (int i = 1; i <= 12; ++i) {
            const QString other = QStringLiteral("LIN%1").arg(i);
            const ParameterRow* otherRow = ctx.tree(kind)->findRow(other);
            if (other == name || !otherRow || RowContent::chosenIndex(*ctx.doc, otherRow) != index)
                continue;
            if (ParameterRow* r = resetToNoFunction(ctx, kind, other))
                reset << r;
        }
    }

    if (comparator && DependentRules::isSelector(name))
        DependentRules::apply(ctx, kind, name);
    return reset;
}

// An edit by the user goes to the drive at once, or is marked for a later write.
void toDrive(EditorContext& ctx, TreeKind kind, ParameterRow* row) {
    DriveSeam* seam = ctx.seam;
    if (!seam || !seam->isOnline())
        return;
    const QString name = RowContent::name(row);
    // A value a rule fixed is never sent.
    if (ctx.doc->element(name).attribute(QStringLiteral("RO")) == QLatin1String("1"))
        return;
    if (seam->isWritingImmediate()) {
        seam->writeParameterNow(name);
    } else if (AccessLevels::aboveBasic(ctx.accessLevel()) && kind == TreeKind::Main &&
               ctx.edited.set(name, true)) {
        ctx.mainTree->editedChanged(name);
        if (ctx.events)
            ctx.events->editedMarksChanged(true);
    }
}

} // namespace

double displayFactor(const EditorContext& ctx, const ParameterRow* row) {
    const QString name = RowContent::name(row);
    double f = 1.0;
    if (DependentRules::outputFactor(ctx, name, &f))
        return f;
    if (RowContent::hasFactor(row))
        return RowContent::factor(row);
    const QString unit = ctx.doc->element(name).attribute(QStringLiteral("Unit"));
    if (isSpeedSetting(name) || DisplayUnits::isSpeedConverted(unit, name))
        return ctx.units.speedFactor;
    if (DisplayUnits::isAngleConverted(unit))
        return ctx.units.angleFactor;
    return 1.0;
}

double snapToStep(double v, double step) {
    const double q = v / step;
    // A quotient a hair off a half (binary noise) is treated as the half it stands for.
    const double fraction = std::fabs(q - std::trunc(q));
    double n;
    if (std::fabs(fraction - 0.5) < 1e-9)
        n = std::nearbyint(std::trunc(q) + std::copysign(0.5, q));
    else
        n = std::round(q);
    // 3 x 0.1 is 0.30000000000000004 in binary; the step's own digits are what is meant.
    return QString::number(step * n, 'g', 15).toDouble();
}

namespace {

ParameterRow* valueRow(EditorContext& ctx, TreeKind kind, const QString& name, QString* error) {
    ParameterRow* row = ctx.tree(kind)->findRow(name);
    if (!row) {
        fail(error, QStringLiteral("Нет строки параметра %1").arg(name));
        return nullptr;
    }
    if (!ValueTypes::hasValue(RowContent::type(row))) {
        fail(error, QStringLiteral("%1: значение группы не редактируется").arg(name));
        return nullptr;
    }
    return row;
}

bool commitEntry(EditorContext& ctx, TreeKind kind, ParameterRow* row, CommitFrom from,
                 const Entry& entry, QString* error) {
    const QString name = RowContent::name(row);
    const ValueType type = RowContent::type(row);
    const QDomElement e = ctx.doc->element(name);

    NumberResult number{0.0, 0.0, false};
    if (type == ValueType::Number && !numberSteps(ctx, row, e, entry.number, &number, error))
        return false;

    if (ctx.events)
        ctx.events->valueCommitted();
    const QString& value = entry.text;
    if (type == ValueType::Number)
        row->setText(clnValue, RowContent::numberText(row, number.cell));
    else if (type == ValueType::IndexedChoice && entry.index >= 0)
        row->setText(clnValue, RowContent::choices(row).value(entry.index));
    else
        row->setText(clnValue, value);

    SchemaDocument& doc = *ctx.doc;
    QList<ParameterRow*> reset;
    switch (type) {
    case ValueType::Choice:
        doc.setValue(name, value);
        if (name == QLatin1String("CurrParamSet")) {
            bool ok = false;
            const double set = NumberText::toNumber(value, &ok);
            if (ok) {
                doc.setInteger(name, NumberText::saturatedInt(set));
                if (ctx.events)
                    ctx.events->activeSetShown(NumberText::saturatedInt(set));
            }
        }
        break;
    case ValueType::Number:
        doc.setNumber(name, number.stored);
        derivedValues(ctx, name);
        referenceLimit(ctx, name, number.cell);
        break;
    case ValueType::IndexedChoice:
        doc.setInteger(name, entry.index);
        reset = indexedSteps(ctx, kind, row, entry.index, ChoiceFrom::Edit);
        break;
    default: // 1, 4, 6, 7
        doc.setValue(name, value);
        break;
    }

    if (from == CommitFrom::User) {
        // The clamp stays, but the user is told what was taken instead of the entry.
        if (number.clamped && ctx.events)
            ctx.events->valueClamped(row->text(clnValue));
        toDrive(ctx, kind, row);
        for (ParameterRow* r : reset)
            toDrive(ctx, kind, r);
    }
    return true;
}

} // namespace

bool commitValue(EditorContext& ctx, TreeKind kind, const QString& name, CommitFrom from,
                 const QString& value, QString* error) {
    ParameterRow* row = valueRow(ctx, kind, name, error);
    if (!row)
        return false;
    Entry entry;
    entry.text = value;
    switch (RowContent::type(row)) {
    case ValueType::Number: {
        bool ok = false;
        entry.number = NumberText::toNumber(value, &ok);
        if (!ok || value.trimmed().isEmpty() || !std::isfinite(entry.number))
            return fail(error, QStringLiteral("Значение \"%1\" не является числом.").arg(value));
        break;
    }
    case ValueType::IndexedChoice:
        entry.index = RowContent::choices(row).indexOf(value);
        break;
    default:
        break;
    }
    return commitEntry(ctx, kind, row, from, entry, error);
}

bool commitNumber(EditorContext& ctx, TreeKind kind, const QString& name, CommitFrom from,
                  double shown, QString* error) {
    ParameterRow* row = valueRow(ctx, kind, name, error);
    if (!row)
        return false;
    if (RowContent::type(row) != ValueType::Number)
        return fail(error, QStringLiteral("%1: не числовой параметр").arg(name));
    if (!std::isfinite(shown))
        return fail(
            error,
            QStringLiteral("Значение \"%1\" не является числом.").arg(CellText::number(shown)));
    Entry entry;
    entry.number = shown;
    return commitEntry(ctx, kind, row, from, entry, error);
}

bool commitStored(EditorContext& ctx, TreeKind kind, const QString& name, CommitFrom from,
                  const QString& stored, QString* error) {
    ParameterRow* row = valueRow(ctx, kind, name, error);
    if (!row)
        return false;
    Entry entry;
    entry.text = stored;
    const ValueType type = RowContent::type(row);
    bool ok = true;
    if (type == ValueType::Number) {
        const double v = NumberText::toNumber(stored, &ok);
        ok = ok && !stored.trimmed().isEmpty() && std::isfinite(v);
        entry.number = v * displayFactor(ctx, row);
    } else if (type == ValueType::IndexedChoice) {
        const double index = NumberText::toNumber(stored, &ok);
        ok = ok && !stored.trimmed().isEmpty();
        entry.index = ok ? NumberText::exactInt(index, &ok) : -1;
        entry.text.clear();
    }
    if (!ok)
        return fail(error, QStringLiteral("Значение \"%1\" не является числом.").arg(stored));
    if (!commitEntry(ctx, kind, row, from, entry, error))
        return false;
    // Dates and times are shown in the tree's own form, not as the document spells them.
    if (type == ValueType::Date || type == ValueType::Time)
        RowSync::syncRowFromXml(ctx, kind, name);
    return true;
}

bool followDriveValue(EditorContext& ctx, const QString& name) {
    ParameterRow* row = ctx.mainTree->findRow(name);
    if (!row)
        return false;
    const ValueType type = RowContent::type(row);
    if (!ValueTypes::hasValue(type))
        return false;
    if (ctx.events)
        ctx.events->valueCommitted();
    SchemaDocument& doc = *ctx.doc;
    bool ok = false;
    switch (type) {
    case ValueType::Choice:
        if (name == QLatin1String("CurrParamSet")) {
            const double set = doc.number(name, &ok);
            if (ok && ctx.events)
                ctx.events->activeSetShown(NumberText::saturatedInt(set));
        }
        break;
    case ValueType::Number: {
        const double stored = doc.number(name, &ok);
        if (ok)
            referenceLimit(ctx, name, stored * displayFactor(ctx, row));
        break;
    }
    case ValueType::IndexedChoice: {
        // An index the row has no line for (a newer firmware's function) stays as the drive
        // gave it; the rules see no choice then.
        const double index = doc.number(name, &ok);
        const int whole = ok ? NumberText::exactInt(index, &ok) : -1;
        indexedSteps(ctx, TreeKind::Main, row, ok ? whole : -1, ChoiceFrom::Drive);
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace Commit
