#include "schema/dependent_rules.h"

#include "core/number_text.h"
#include "core/schema_document.h"
#include "schema/cell_text.h"
#include "schema/editor_context.h"
#include "schema/factor_tables.h"
#include "schema/param_tree.h"
#include "schema/row_content.h"

#include <QDomElement>
#include <cmath>
#include <optional>

namespace DependentRules {

namespace {

// Whether a rule leaves the dependent rows' shown numbers as they are (after an edit of the
// selector) or shows them again with the family's factor (after a unit change re-made them).
enum class Values { Keep, Reshow };

// Shows a dependent number row with the factor its family chose.
void reshow(EditorContext& ctx, QTreeWidgetItem* row, double factor) {
    if (row)
        RowContent::showNumber(row, ctx.doc->element(RowContent::name(row)), factor);
}

// Where a dependent row's unit comes from.
enum class UnitFrom { Keep, Text, Speed, Angle, Reference, SpeedOrTorque };

// Where a dependent row's display factor comes from.
enum class FactorFrom {
    // factorOf() answers false for this value, so it suits only entries whose factor is never
    // asked for, like the temporary one in unitLook().
    Keep,
    Value,
    Speed,
    // The angle unit's factor times 360: a factor of 1 gives 360.
    Angle360,
    CurrentTable,
    SecondCurrentTable,
    TorqueTable,
    // Looked up by the reference mode, so the entry may depend on the power size, the speed unit
    // or the angle unit, or be the fixed percent factor.
    AnalogReference,
    // Picked by speed unit when rsEna is 1, otherwise by power size.
    RampOutput,
    AnalogSpeed,
    PulseReference,
    PulseSpeed,
    PulseTorque,
    PulseCurrent,
    PulseAngle,
};

// One row of a selector table. `texts` lists the selector texts separated by ';'.
struct Presentation {
    const char* texts;
    const char* caption1; // upper bound, step suffix or "up" caption
    const char* caption2; // lower bound or "down" caption
    UnitFrom unitFrom;
    // Read only with UnitFrom::Text. An empty text there is a real value: it blanks the unit
    // instead of keeping the old one.
    const char* unitText;
    FactorFrom factorFrom;
    // Read only with FactorFrom::Value; entries with another source hold 0 here.
    double value;
    bool currentInputsOnly; // captions only for CIN1 and CIN2
    bool fixedHundred;      // both bounds show "100" and become read-only
};

// Captions go to the upper and lower bound rows of one analog input. The entries marked for
// current inputs still set unit and factor on VIN1 and VIN2; just their captions are held back.
const Presentation analogInputCases[] = {
    {"Nr+;###", "В.гран. Nr max", "Н.гран. Nr max", UnitFrom::Speed, "", FactorFrom::Speed, 0,
     false, false},
    {"M+", "В.гран. M max", "Н.гран. M max", UnitFrom::Text, "Н·м", FactorFrom::Value, 1.0, false,
     false},
    {"Ar+", "В.гран. Ar max", "Н.гран. Ar max", UnitFrom::Angle, "", FactorFrom::Angle360, 0, false,
     false},
    {"ТП+", "В.гран. ТП max", "Н.гран. ТП max", UnitFrom::Text, "%", FactorFrom::Value, 655.36,
     true, false},
    {"Nr*;M*;Ar*;ТП*", "В.гран. K max", "Н.гран. K max", UnitFrom::Text, "", FactorFrom::Value, 256,
     true, false},
    {"Iогр", "В.гран. Iогр max", "Н.гран. Iогр max", UnitFrom::Text, "%", FactorFrom::Value, 25600,
     true, false},
    {"ТП-", "В.гран. ТП max", "Н.гран. ТП max", UnitFrom::Text, "%", FactorFrom::Value, 655.36,
     true, true},
};

// The caption is only the tail of the full one, which stepsLook() completes with the step number.
// The second caption and both flags are not read for steps, so "ТП+" and "ТП-" can share an entry
// here although the inputs treat them differently.
const Presentation stepCases[] = {
    {"Nr+;###", "Nr", "", UnitFrom::Speed, "", FactorFrom::Speed, 0, false, false},
    {"M+", "M", "", UnitFrom::Text, "Н·м", FactorFrom::Value, 1.0, false, false},
    {"Ar+", "Ar", "", UnitFrom::Angle, "", FactorFrom::Angle360, 0, false, false},
    {"ТП+;ТП-", "ТП", "", UnitFrom::Text, "%", FactorFrom::Value, 655.36, false, false},
    {"Nr*;M*;Ar*;ТП*", "К", "", UnitFrom::Text, "", FactorFrom::Value, 256, false, false},
};

const Presentation accelCases[] = {
    {"Nr+;###", "Положительное ОгрNr", "Отрицательное ОгрNr", UnitFrom::Speed, "",
     FactorFrom::Speed, 0, false, false},
    {"M+", "Положительное ОгрМ", "Отрицательное ОгрМ", UnitFrom::Text, "Н·м", FactorFrom::Value,
     1.0, false, false},
    {"Ar+", "Положительное ОгрAr", "Отрицательное ОгрAr", UnitFrom::Angle, "", FactorFrom::Angle360,
     0, false, false},
    {"ТП+", "Положительное ОгрТП", "Отрицательное ОгрТП", UnitFrom::Text, "%", FactorFrom::Value,
     655.36, false, false},
    {"Nr*;M*;Ar*;ТП*", "Положительное ОгрК", "Отрицательное ОгрК", UnitFrom::Text, "",
     FactorFrom::Value, 256, false, false},
};

// Outputs take only unit and factor from their case, hence the empty captions. Entries that use a
// table can fail for a power size or unit without an entry, and outputLook() then gives no look at
// all.
const Presentation analogOutputCases[] = {
    {"|Is|;Iu;Iv;Iw;Iq;Id", "", "", UnitFrom::Text, "А", FactorFrom::CurrentTable, 0, false, false},
    {"Задание", "", "", UnitFrom::Reference, "", FactorFrom::AnalogReference, 0, false, false},
    {"ТП", "", "", UnitFrom::Text, "%", FactorFrom::Value, 2500, false, false},
    {"Выход ЗИ", "", "", UnitFrom::SpeedOrTorque, "", FactorFrom::RampOutput, 0, false, false},
    {"Nr", "", "", UnitFrom::Speed, "", FactorFrom::AnalogSpeed, 0, false, false},
    {"M", "", "", UnitFrom::Text, "Н·м", FactorFrom::TorqueTable, 0, false, false},
    {"Udc", "", "", UnitFrom::Text, "В", FactorFrom::Value, 2, false, false},
    {"|Us|;Выход РIq;Выход РId", "", "", UnitFrom::Text, "В", FactorFrom::Value, 12500, false,
     false},
    {"Выход РС", "", "", UnitFrom::Text, "А", FactorFrom::SecondCurrentTable, 0, false, false},
    {"Ar", "", "", UnitFrom::Angle, "", FactorFrom::Value, 9000, false, false},
    {"|Psi_r|", "", "", UnitFrom::Text, "Вб", FactorFrom::Value, 50, false, false},
    {"P", "", "", UnitFrom::Text, "кВт", FactorFrom::Value, 2500, false, false},
    {"Fs", "", "", UnitFrom::Text, "Гц ", FactorFrom::Value, 25000, false, false},
    {"dt°UH;dt°UL;dt°VH;dt°VL;dt°DH;dt°DL", "", "", UnitFrom::Text, "гр. С", FactorFrom::Value,
     1000, false, false},
};

// Keys must match the selector's item text exactly, bars included: "|Nr|" here and "Nr" in the
// analog table are different texts.
const Presentation pulseOutputCases[] = {
    {"|Задание|", "", "", UnitFrom::Reference, "", FactorFrom::PulseReference, 0, false, false},
    {"|ТП|", "", "", UnitFrom::Text, "%", FactorFrom::Value, 10, false, false},
    {"|Nr|", "", "", UnitFrom::Speed, "", FactorFrom::PulseSpeed, 0, false, false},
    {"|M|", "", "", UnitFrom::Text, "Н·м", FactorFrom::PulseTorque, 0, false, false},
    {"|Is|;|Iq|;|Id|", "", "", UnitFrom::Text, "А", FactorFrom::PulseCurrent, 0, false, false},
    {"Udc;|Us|", "", "", UnitFrom::Text, "В", FactorFrom::Value, 10, false, false},
    {"Ar", "", "", UnitFrom::Angle, "", FactorFrom::PulseAngle, 0, false, false},
    {"|Psi_r|", "", "", UnitFrom::Text, "Вб", FactorFrom::Value, 100, false, false},
    {"|P|", "", "", UnitFrom::Text, "кВт", FactorFrom::Value, 1, false, false},
    {"|Fs|", "", "", UnitFrom::Text, "Гц", FactorFrom::Value, 10, false, false},
};

// Subscripted directly with the unit index, without the +1 that the tableEntry() lookups use, so
// speedIndex must be 0 to 2 and angleIndex 0 or 1 when these are read.
const double speedLevelScale[] = {1.0, 0.01, 0.0001}; // comparator levels by speed unit
const double angleLevelScale[] = {1.0, 0.01};         // comparator "D" levels by angle unit

bool matches(const char* texts, const QString& shown) {
    const QStringList list = QString::fromUtf8(texts).split(QLatin1Char(';'));
    return list.contains(shown);
}

template <std::size_t N>
const Presentation* findCase(const Presentation (&cases)[N], const QString& shown) {
    for (const Presentation& p : cases) {
        if (matches(p.texts, shown))
            return &p;
    }
    return nullptr;
}

// Selector rows are compared by what they show.
std::optional<QString> shownText(const EditorContext& ctx, TreeKind kind, const QString& name) {
    const QTreeWidgetItem* row = ctx.tree(kind)->findRow(name);
    if (!row)
        return std::nullopt;
    return row->text(clnValue);
}

enum class ReferenceMode { Torque, Speed, Percent, Angle };

// trEna is tested first, so with trEna and rsEna both 1 the mode is Percent or Angle, never Speed.
// Without either, the reference counts as torque.
ReferenceMode referenceMode(const EditorContext& ctx) {
    const ReferenceState& r = ctx.reference;
    if (r.trEna == 1)
        return r.trIn == 0 ? ReferenceMode::Percent : ReferenceMode::Angle;
    return r.rsEna == 1 ? ReferenceMode::Speed : ReferenceMode::Torque;
}

// Only the torque column goes by power size; speed and angle go by the display unit, whose
// zero-based index is raised by one for the lookup. Speed index 0 therefore asks for entry 1. The
// percent factor needs no lookup and cannot fail.
bool referenceEntry(const EditorContext& ctx, const ReferenceTable& table, double* factor) {
    switch (referenceMode(ctx)) {
    case ReferenceMode::Torque:
        return tableEntry(table.torque, ctx.powerSize(), factor);
    case ReferenceMode::Speed:
        return tableEntry(table.speed, ctx.units.speedIndex + 1, factor);
    case ReferenceMode::Percent:
        *factor = table.percent;
        return true;
    case ReferenceMode::Angle:
        return tableEntry(table.angle, ctx.units.angleIndex + 1, factor);
    }
    return false;
}

QString unitOf(const EditorContext& ctx, const Presentation& p) {
    switch (p.unitFrom) {
    case UnitFrom::Text:
        return QString::fromUtf8(p.unitText);
    case UnitFrom::Speed:
        return ctx.units.speedUnit;
    case UnitFrom::Angle:
        return ctx.units.angleUnit;
    case UnitFrom::Reference:
        return ctx.reference.unit;
    case UnitFrom::SpeedOrTorque:
        // Tests the same flag as the RampOutput factor in factorOf(). Both must change together,
        // or the row would show a speed unit with a torque factor.
        return ctx.reference.rsEna == 1 ? ctx.units.speedUnit : QStringLiteral("Н·м");
    case UnitFrom::Keep:
        break;
    }
    return QString();
}

// The factor of a table row; false when it cannot be had (table entry out of range), which
// stops the rule.
bool factorOf(const EditorContext& ctx, const Presentation& p, double* f) {
    // Dereferenced before the switch, so the context needs its tables even for cases with a plain
    // constant factor.
    const FactorTables& t = *ctx.tables;
    const int size = ctx.powerSize();
    switch (p.factorFrom) {
    case FactorFrom::Keep:
        return false;
    case FactorFrom::Value:
        *f = p.value;
        return true;
    case FactorFrom::Speed:
        *f = ctx.units.speedFactor;
        return true;
    case FactorFrom::Angle360:
        *f = ctx.units.angleFactor * 360.0;
        return true;
    case FactorFrom::CurrentTable:
        return tableEntry(t.current, size, f);
    case FactorFrom::SecondCurrentTable:
        return tableEntry(t.secondCurrent, size, f);
    case FactorFrom::TorqueTable:
        return tableEntry(t.torque, size, f);
    case FactorFrom::AnalogReference:
        return referenceEntry(ctx, t.analogReference, f);
    case FactorFrom::RampOutput:
        return ctx.reference.rsEna == 1
                   ? tableEntry(CommonFactors::rampSpeed, ctx.units.speedIndex + 1, f)
                   : tableEntry(CommonFactors::rampTorque, size, f);
    case FactorFrom::AnalogSpeed:
        return tableEntry(CommonFactors::analogSpeed, ctx.units.speedIndex + 1, f);
    case FactorFrom::PulseReference:
        return referenceEntry(ctx, t.pulseReference, f);
    case FactorFrom::PulseSpeed:
        return tableEntry(CommonFactors::pulseSpeed, ctx.units.speedIndex + 1, f);
    case FactorFrom::PulseTorque:
        return tableEntry(t.pulseTorque, size, f);
    case FactorFrom::PulseCurrent:
        return tableEntry(t.pulseCurrent, size, f);
    case FactorFrom::PulseAngle:
        *f = ctx.units.angleIndex == 1 ? 36000.0 : 2.0 * M_PI / 100.0;
        return true;
    }
    return false;
}

void setRowUnit(QTreeWidgetItem* row, const EditorContext& ctx, const Presentation& p) {
    if (row && p.unitFrom != UnitFrom::Keep)
        row->setText(clnUnit, unitOf(ctx, p));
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

struct InputFamily {
    const char* selector;
    const char* input; // x of AIN_x_OP_UP
    bool current;
};

const InputFamily inputFamilies[] = {
    {"Control_VIN1", "VIN1", false},
    {"Control_VIN2", "VIN2", false},
    {"Control_CIN1", "CIN1", true},
    {"Control_CIN2", "CIN2", true},
};

void applyAnalogInput(EditorContext& ctx, TreeKind kind, const InputFamily& family,
                      const QString& shown, Values values) {
    const QString input = QLatin1String(family.input);
    const QString upName = QStringLiteral("AIN_%1_OP_UP").arg(input);
    const QString downName = QStringLiteral("AIN_%1_OP_DOWN").arg(input);
    QTreeWidgetItem* up = ctx.tree(kind)->findRow(upName);
    QTreeWidgetItem* down = ctx.tree(kind)->findRow(downName);
    setReadOnly(ctx, upName, false);
    setReadOnly(ctx, downName, false);
    double factor = 1.0;
    if (const Presentation* p = findCase(analogInputCases, shown)) {
        if (!p->currentInputsOnly || family.current) {
            if (up)
                up->setText(clnName, QString::fromUtf8(p->caption1));
            if (down)
                down->setText(clnName, QString::fromUtf8(p->caption2));
        }
        setRowUnit(up, ctx, *p);
        setRowUnit(down, ctx, *p);
        factorOf(ctx, *p, &factor);
        if (values == Values::Reshow && !p->fixedHundred) {
            reshow(ctx, up, factor);
            reshow(ctx, down, factor);
        }
        if (p->fixedHundred) {
            for (QTreeWidgetItem* row : {up, down}) {
                if (row)
                    row->setText(clnValue, QStringLiteral("100"));
            }
            setReadOnly(ctx, upName, true);
            setReadOnly(ctx, downName, true);
        }
    }
    ctx.inputFactors.insert(QLatin1String("AIN_") + input, factor);
    for (QTreeWidgetItem* row : {up, down}) {
        if (row)
            RowContent::setFactor(row, factor);
    }
}

void applySteps(EditorContext& ctx, TreeKind kind, const QString& shown, Values values) {
    const Presentation* p = findCase(stepCases, shown);
    if (!p)
        return;
    double factor = 1.0;
    factorOf(ctx, *p, &factor);
    ctx.inputFactors.insert(QStringLiteral("Step"), factor);
    for (int i = 0; i <= 7; ++i) {
        QTreeWidgetItem* row = ctx.tree(kind)->findRow(QStringLiteral("Step%1Nr").arg(i));
        if (!row)
            continue;
        row->setText(clnName, QStringLiteral("Ст%1").arg(i) + QString::fromUtf8(p->caption1));
        setRowUnit(row, ctx, *p);
        if (values == Values::Reshow)
            reshow(ctx, row, factor);
        RowContent::setFactor(row, factor);
    }
}

void applyAccel(EditorContext& ctx, TreeKind kind, const QString& shown, Values values) {
    QTreeWidgetItem* up = ctx.tree(kind)->findRow(QStringLiteral("DP_OgrNr_UP"));
    QTreeWidgetItem* down = ctx.tree(kind)->findRow(QStringLiteral("DP_OgrNr_DOWN"));
    double factor = 1.0;
    if (const Presentation* p = findCase(accelCases, shown)) {
        if (up)
            up->setText(clnName, QString::fromUtf8(p->caption1));
        if (down)
            down->setText(clnName, QString::fromUtf8(p->caption2));
        setRowUnit(up, ctx, *p);
        setRowUnit(down, ctx, *p);
        factorOf(ctx, *p, &factor);
        if (values == Values::Reshow) {
            reshow(ctx, up, factor);
            reshow(ctx, down, factor);
        }
    }
    ctx.inputFactors.insert(QStringLiteral("Accel"), factor);
    for (QTreeWidgetItem* row : {up, down}) {
        if (row)
            RowContent::setFactor(row, factor);
    }
}

// Shows the stored value of a number row times a factor, rounded to its DecPl.
bool showStoredTimes(EditorContext& ctx, QTreeWidgetItem* row, double factor) {
    const QDomElement e = ctx.doc->element(RowContent::name(row));
    bool ok = false;
    const double stored = NumberText::toNumber(RowContent::elementValue(e), &ok);
    if (!ok)
        return false;
    int decimals = 0;
    const double shown = stored * factor;
    row->setText(clnValue, CellText::number(RowContent::decimalPlaces(e, &decimals)
                                                ? CellText::roundTo(shown, decimals)
                                                : shown));
    return true;
}

template <std::size_t N>
void applyOutput(EditorContext& ctx, TreeKind kind, const Presentation (&cases)[N],
                 const QString& dependent, const QString& shown, Values values) {
    QTreeWidgetItem* row = ctx.tree(kind)->findRow(dependent);
    if (!row)
        return;
    if (const Presentation* p = findCase(cases, shown)) {
        // An output showing the reference has followed it already, converted from the
        // previous reference factor.
        if (values == Values::Reshow && p->unitFrom == UnitFrom::Reference)
            return;
        double factor = 0.0;
        if (!factorOf(ctx, *p, &factor))
            return; // no table entry for this power size: the rule stops
        setRowUnit(row, ctx, *p);
        RowContent::setFactor(row, factor);
    }
    const double factor = RowContent::factor(row);
    ctx.outputFactors.insert(dependent, factor);
    if (values == Values::Reshow)
        reshow(ctx, row, factor);
    else
        showStoredTimes(ctx, row, factor);
}

// One row of the comparator table.
enum class Eval { SignAbs, AbsValueDefault, AbsValue, SignValue };
// Where the factor of the level and hysteresis rows comes from; levelFactor() resolves it.
enum class Level {
    Value,
    SpeedScaled,
    IqTable,
    Angle360,
    D,
};
// How the optional conversion value is derived in conversion(): none, the level factor itself, a
// hundredth of it, or a hundredth of the nominal current or voltage read from the document.
enum class Convert { None, Level, IsnomPercent, UsnomPercent, LevelPercent };

struct ComparatorCase {
    const char* text;
    Eval eval;
    UnitFrom unitFrom;
    const char* unitText;
    Level level;
    double value;
    Convert convert;
};

// Each entry names exactly one choice and fixes the evaluation choices, unit, factor and
// conversion together. The value column counts only with Level::Value and is 0 elsewhere.
const ComparatorCase comparatorCases[] = {
    {"ТП", Eval::SignAbs, UnitFrom::Text, "%", Level::Value, 655.36, Convert::None},
    {"Nr", Eval::SignAbs, UnitFrom::Speed, "", Level::SpeedScaled, 0, Convert::Level},
    {"Is", Eval::AbsValueDefault, UnitFrom::Text, "A", Level::Value, 6553.6, Convert::IsnomPercent},
    {"M", Eval::SignAbs, UnitFrom::Text, "Н·м", Level::Value, 6553.6, Convert::IsnomPercent},
    {"Iq", Eval::SignAbs, UnitFrom::Text, "A", Level::IqTable, 0, Convert::IsnomPercent},
    {"Ar", Eval::AbsValueDefault, UnitFrom::Angle, "", Level::Angle360, 0, Convert::LevelPercent},
    {"Us", Eval::AbsValueDefault, UnitFrom::Text, "В", Level::Value, 1254.1334966319657,
     Convert::UsnomPercent},
    {"D", Eval::SignValue, UnitFrom::Reference, "", Level::D, 0, Convert::None},
    {"P", Eval::AbsValue, UnitFrom::Text, "кВт", Level::Value, 6553.6, Convert::None},
    {"Fs", Eval::AbsValue, UnitFrom::Text, "Гц ", Level::Value, 2048, Convert::None},
};

bool levelFactor(const EditorContext& ctx, const ComparatorCase& c, double* f) {
    const ReferenceState& r = ctx.reference;
    const int speed = ctx.units.speedIndex;
    const int angle = ctx.units.angleIndex;
    switch (c.level) {
    case Level::Value:
        *f = c.value;
        return true;
    case Level::SpeedScaled:
        *f = ctx.units.speedFactor * speedLevelScale[speed];
        return true;
    case Level::IqTable:
        return tableEntry(CommonFactors::comparatorIq, ctx.powerSize(), f);
    case Level::Angle360:
        *f = ctx.units.angleFactor * 360.0;
        return true;
    case Level::D:
        if (ctx.schemaType == 1)
            *f = r.factor;
        else if (r.trEna == 1 && r.trIn == 1)
            *f = ctx.units.angleFactor * angleLevelScale[angle];
        else if (r.trEna == 1 && r.trIn == 0)
            *f = 655.36;
        else if (r.rsEna != 0)
            *f = ctx.units.speedFactor * speedLevelScale[speed];
        else
            *f = r.factor * 0.1;
        return true;
    }
    return false;
}

// Takes the level factor already worked out, so levelFactor() must succeed first. A nominal value
// that cannot be read returns false, and the caller then discards the whole look. A nominal
// current of 200 gives 2; an angle level of 360 gives 3.6.
bool conversion(const EditorContext& ctx, const ComparatorCase& c, double level,
                std::optional<double>* k) {
    bool ok = true;
    switch (c.convert) {
    case Convert::None:
        k->reset();
        return true;
    case Convert::Level:
        *k = level;
        return true;
    case Convert::LevelPercent:
        *k = level / 100.0;
        return true;
    case Convert::IsnomPercent:
        *k = ctx.doc->number(ctx.activeName(QStringLiteral("Isnom")), &ok) / 100.0;
        return ok;
    case Convert::UsnomPercent:
        *k = ctx.doc->number(ctx.activeName(QStringLiteral("Usnom")), &ok) / 100.0;
        return ok;
    }
    return false;
}

// The evaluation row offers the choices the compared quantity allows. Its value is also
// stored, so that the document never holds a mode the row no longer offers.
void setEvaluation(EditorContext& ctx, QTreeWidgetItem* row, Eval eval) {
    if (!row)
        return;
    const QString sign = QStringLiteral("sign");
    const QString abs = QStringLiteral("abs");
    QString choices;
    QString value;
    bool setDefault = false;
    switch (eval) {
    case Eval::SignAbs:
        choices = QStringLiteral("sign;abs");
        break;
    case Eval::AbsValueDefault:
        choices = abs;
        value = abs;
        setDefault = true;
        break;
    case Eval::AbsValue:
        choices = abs;
        value = abs;
        break;
    case Eval::SignValue:
        choices = sign;
        value = sign;
        break;
    }
    const QString name = RowContent::name(row);
    const int type = RowContent::type(row);
    if (type == 2)
        row->setText(clnItems, CellText::splitItems(choices));
    if (setDefault)
        row->setText(clnDefault, value);
    if (value.isEmpty() || row->text(clnValue) == value)
        return;
    if (type == 2) {
        row->setText(clnValue, value);
        ctx.doc->setValue(name, value);
    } else if (type == 5) {
        // Indexed rows keep their full list; the index is the value's place in it.
        const int index = CellText::choiceLines(row->text(clnItems)).indexOf(value);
        if (index >= 0) {
            row->setText(clnValue, value);
            ctx.doc->setInteger(name, index);
        }
    }
}

bool convertCell(EditorContext& ctx, QTreeWidgetItem* row, double k) {
    const QDomElement e = ctx.doc->element(RowContent::name(row));
    bool ok = false;
    const double stored = NumberText::toNumber(RowContent::elementValue(e), &ok);
    if (!ok)
        return false;
    row->setText(clnValue, CellText::number(CellText::roundTo(stored * k, 2)));
    const QString def = e.attribute(QStringLiteral("Def"));
    const double d = NumberText::toNumber(def, &ok);
    if (ok && !def.isEmpty())
        row->setText(clnDefault, CellText::number(CellText::roundTo(d * k, 2)));
    return true;
}

void applyComparator(EditorContext& ctx, TreeKind kind, int i, const QString& shown,
                     Values values) {
    const ComparatorCase* c = nullptr;
    for (const ComparatorCase& candidate : comparatorCases) {
        if (shown == QString::fromUtf8(candidate.text))
            c = &candidate;
    }
    if (!c)
        return;
    ParamTree* tree = ctx.tree(kind);
    const QString prefix = QStringLiteral("FUNC%1_").arg(i);
    QTreeWidgetItem* eval = tree->findRow(prefix + QStringLiteral("Eval"));
    QTreeWidgetItem* level = tree->findRow(prefix + QStringLiteral("Level"));
    QTreeWidgetItem* hyst = tree->findRow(prefix + QStringLiteral("Hyst"));

    double factor = 0.0;
    std::optional<double> k;
    if (!levelFactor(ctx, *c, &factor) || !conversion(ctx, *c, factor, &k))
        return;
    setEvaluation(ctx, eval, c->eval);
    Presentation unit{"", "", "", c->unitFrom, c->unitText, FactorFrom::Keep, 0, false, false};
    for (QTreeWidgetItem* row : {level, hyst}) {
        if (!row)
            continue;
        setRowUnit(row, ctx, unit);
        if (values == Values::Reshow)
            reshow(ctx, row, factor);
        RowContent::setFactor(row, factor);
        if (k)
            convertCell(ctx, row, *k);
    }
    ctx.outputFactors.insert(QStringLiteral("FUNC%1").arg(i), factor);
}

void applySpeedSettings(EditorContext& ctx, TreeKind kind) {
    static const char* const bases[] = {"TR_UPmax", "TR_DOWNmax", "ZI_Nr_2zone"};
    for (const char* base : bases) {
        for (int set = 1; set <= 4; ++set) {
            QTreeWidgetItem* row =
                ctx.tree(kind)->findRow(QLatin1String(base) + QString::number(set));
            if (!row)
                continue;
            bool ok = false;
            const double stored = ctx.doc->number(RowContent::name(row), &ok);
            if (!ok)
                continue;
            row->setText(clnValue, CellText::number(stored * ctx.units.speedFactor));
            // The cell is now in the speed unit; the commit must divide by the same factor.
            RowContent::setFactor(row, ctx.units.speedFactor);
        }
    }
}

struct OutputFamily {
    const char* selector;
    const char* dependent;
    bool pulse;
};

// The pulse flag picks the case table. A new output needs an entry here to be recognised by
// isSelector(), look(), the full pass and outputFactor().
const OutputFamily outputFamilies[] = {
    {"AOUT_DAC1", "AOUT_KDAC1", false},
    {"AOUT_DAC2", "AOUT_KDAC2", false},
    {"IMPOUT_PO1", "IMPOUT_KPO1", true},
    {"IMPOUT_PO2", "IMPOUT_KPO2", true},
};

// Comparators count from 1, so 0 can mean "not a comparator" and look() can test the result as a
// condition.
int comparatorIndex(const QString& selector) {
    for (int i = 1; i <= 4; ++i) {
        if (selector == QStringLiteral("FUNC%1_Val").arg(i))
            return i;
    }
    return 0;
}

const QString stepSelector = QStringLiteral("Control_Step");
const QString accelSelector = QStringLiteral("Control_Accel");

} // namespace

bool isSelector(const QString& name) {
    for (const InputFamily& f : inputFamilies) {
        if (name == QLatin1String(f.selector))
            return true;
    }
    for (const OutputFamily& f : outputFamilies) {
        if (name == QLatin1String(f.selector))
            return true;
    }
    return name == stepSelector || name == accelSelector || comparatorIndex(name) > 0;
}

namespace {

void applyFamily(EditorContext& ctx, TreeKind kind, const QString& selector, Values values) {
    const std::optional<QString> shown = shownText(ctx, kind, selector);
    if (!shown)
        return;
    for (const InputFamily& f : inputFamilies) {
        if (selector == QLatin1String(f.selector))
            return applyAnalogInput(ctx, kind, f, *shown, values);
    }
    for (const OutputFamily& f : outputFamilies) {
        if (selector == QLatin1String(f.selector)) {
            const QString dependent = QLatin1String(f.dependent);
            if (f.pulse)
                applyOutput(ctx, kind, pulseOutputCases, dependent, *shown, values);
            else
                applyOutput(ctx, kind, analogOutputCases, dependent, *shown, values);
            return;
        }
    }
    if (selector == stepSelector)
        return applySteps(ctx, kind, *shown, values);
    if (selector == accelSelector)
        return applyAccel(ctx, kind, *shown, values);
    if (const int i = comparatorIndex(selector))
        applyComparator(ctx, kind, i, *shown, values);
}

void applyEveryFamily(EditorContext& ctx, TreeKind kind, Values values) {
    for (const InputFamily& f : inputFamilies)
        applyFamily(ctx, kind, QLatin1String(f.selector), values);
    applyFamily(ctx, kind, stepSelector, values);
    applyFamily(ctx, kind, accelSelector, values);
    for (const OutputFamily& f : outputFamilies)
        applyFamily(ctx, kind, QLatin1String(f.selector), values);
    for (int i = 1; i <= 4; ++i)
        applyFamily(ctx, kind, QStringLiteral("FUNC%1_Val").arg(i), values);
    applySpeedSettings(ctx, kind);
}

} // namespace

void apply(EditorContext& ctx, TreeKind kind, const QString& selector) {
    applyFamily(ctx, kind, selector, Values::Keep);
}

void applyAll(EditorContext& ctx, TreeKind kind) {
    applyEveryFamily(ctx, kind, Values::Keep);
}

// The unit state in the context must already hold the new units, because all factors are worked
// out from it here. Outputs that show the reference are skipped in this mode, so their conversion
// has to be done separately.
void applyAfterUnitChange(EditorContext& ctx, TreeKind kind) {
    applyEveryFamily(ctx, kind, Values::Reshow);
}

// Finds the remembered factor for an output or comparator row: "FUNC2_Hyst" looks under "FUNC2",
// "AOUT_KDAC1" under its own name. For other rows, or before a factor has been stored, it returns
// false and leaves *factor untouched.
bool outputFactor(const EditorContext& ctx, const QString& rowName, double* factor) {
    QString key;
    for (const OutputFamily& f : outputFamilies) {
        if (rowName == QLatin1String(f.dependent))
            key = rowName;
    }
    for (int i = 1; key.isEmpty() && i <= 4; ++i) {
        if (rowName == QStringLiteral("FUNC%1_Level").arg(i) ||
            rowName == QStringLiteral("FUNC%1_Hyst").arg(i))
            key = QStringLiteral("FUNC%1").arg(i);
    }
    const auto it = ctx.outputFactors.constFind(key);
    if (key.isEmpty() || it == ctx.outputFactors.constEnd())
        return false;
    *factor = it.value();
    return true;
}

// The same lookup an analog output showing the reference gets through factorOf(), so both agree
// for the current mode and units. Read it before a change to obtain the previous factor, since
// nothing is remembered here.
bool analogReferenceFactor(const EditorContext& ctx, double* factor) {
    return referenceEntry(ctx, ctx.tables->analogReference, factor);
}

bool pulseReferenceFactor(const EditorContext& ctx, double* factor) {
    return referenceEntry(ctx, ctx.tables->pulseReference, factor);
}

} // namespace DependentRules
