#include "params/dependent_rules.h"

#include "core/number_text.h"
#include "core/schema_document.h"
#include "params/editor_context.h"
#include "params/factor_tables.h"
#include "params/parameter_tree_model.h"
#include "params/row_content.h"
#include "params/row_look.h"

#include <QDomElement>
#include <cmath>
#include <optional>

namespace DependentRules {

namespace {

// Where a dependent row's unit comes from.
enum class UnitFrom { Keep, Text, Speed, Angle, Reference, SpeedOrTorque };

// Where a dependent row's display factor comes from.
enum class FactorFrom {
    Keep,
    Value,
    Speed,
    Angle360,
    CurrentTable,
    SecondCurrentTable,
    TorqueTable,
    AnalogReference,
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
    const char* unitText;
    FactorFrom factorFrom;
    double value;
    bool currentInputsOnly; // captions only for CIN1 and CIN2
    bool fixedHundred;      // both bounds show "100" and become read-only
};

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

const double speedLevelScale[] = {1.0, 0.01, 0.0001}; // comparator levels by speed unit
const double angleLevelScale[] = {1.0, 0.01};         // comparator "D" levels by angle unit

// What a selector chose: its index and the choices the element offers.
struct Choice {
    int index = -1;
    QStringList choices;
};

// A case names its choices by their text in the element's list, so the same table serves
// lists that differ in order or length; the selector itself is read as an index.
bool matches(const char* texts, const Choice& chosen) {
    if (chosen.index < 0)
        return false;
    const QStringList keys = QString::fromUtf8(texts).split(QLatin1Char(';'));
    for (const QString& key : keys) {
        if (chosen.choices.indexOf(key) == chosen.index)
            return true;
    }
    return false;
}

template <std::size_t N>
const Presentation* findCase(const Presentation (&cases)[N], const Choice& chosen) {
    for (const Presentation& p : cases) {
        if (matches(p.texts, chosen))
            return &p;
    }
    return nullptr;
}

// The selector's choice from the document. An indexed element (type 5) stores the index; a
// listed one (type 2) stores the choice itself.
std::optional<Choice> chosenOf(const EditorContext& ctx, const QString& selector) {
    const QDomElement e = ctx.doc->element(selector);
    if (e.isNull())
        return std::nullopt;
    Choice chosen;
    chosen.choices = e.attribute(QStringLiteral("Items")).split(QLatin1Char(';'));
    const QString value = RowContent::elementValue(e);
    if (RowContent::type(e) == ValueType::Choice) {
        chosen.index = chosen.choices.indexOf(value);
        return chosen;
    }
    bool ok = false;
    const double number = NumberText::toNumber(value, &ok);
    const int index = ok ? NumberText::exactInt(number, &ok) : -1;
    chosen.index = ok && index >= 0 && index < chosen.choices.size() ? index : -1;
    return chosen;
}

enum class ReferenceMode { Torque, Speed, Percent, Angle };

ReferenceMode referenceMode(const EditorContext& ctx) {
    const ReferenceState& r = ctx.reference;
    if (r.trEna == 1)
        return r.trIn == 0 ? ReferenceMode::Percent : ReferenceMode::Angle;
    return r.rsEna == 1 ? ReferenceMode::Speed : ReferenceMode::Torque;
}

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
        return ctx.reference.rsEna == 1 ? ctx.units.speedUnit : QStringLiteral("Н·м");
    case UnitFrom::Keep:
        break;
    }
    return QString();
}

// The factor of a table row; false when it cannot be had (table entry out of range), which
// stops the rule.
bool factorOf(const EditorContext& ctx, const Presentation& p, double* f) {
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

// What the unit of a case is, by where it comes from: a fixed unit is never a speed or an
// angle, whatever it reads ("Гц" of a frequency).
std::optional<UnitKind> unitKindOf(const EditorContext& ctx, UnitFrom from) {
    switch (from) {
    case UnitFrom::Speed:
        return UnitKind::Speed;
    case UnitFrom::Angle:
        return UnitKind::Angle;
    case UnitFrom::Reference:
        return ctx.reference.unitKind;
    case UnitFrom::SpeedOrTorque:
        return ctx.reference.rsEna == 1 ? std::optional<UnitKind>(UnitKind::Speed) : std::nullopt;
    case UnitFrom::Keep:
    case UnitFrom::Text:
        break;
    }
    return std::nullopt;
}

// The unit a case gives a row; none when the rows keep theirs.
void lookUnit(const EditorContext& ctx, UnitFrom from, const char* text, RowLook* look) {
    if (from == UnitFrom::Keep)
        return;
    look->unit =
        unitOf(ctx, Presentation{"", "", "", from, text, FactorFrom::Keep, 0, false, false});
    look->unitKind = unitKindOf(ctx, from);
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

FamilyLook inputLook(const EditorContext& ctx, const InputFamily& family, const Choice& chosen,
                     Values values) {
    const QString input = QLatin1String(family.input);
    RowLook up;
    up.name = QStringLiteral("AIN_%1_OP_UP").arg(input);
    RowLook down;
    down.name = QStringLiteral("AIN_%1_OP_DOWN").arg(input);
    double factor = 1.0;
    bool fixedHundred = false;
    if (const Presentation* p = findCase(analogInputCases, chosen)) {
        if (!p->currentInputsOnly || family.current) {
            up.caption = QString::fromUtf8(p->caption1);
            down.caption = QString::fromUtf8(p->caption2);
        }
        lookUnit(ctx, p->unitFrom, p->unitText, &up);
        lookUnit(ctx, p->unitFrom, p->unitText, &down);
        factorOf(ctx, *p, &factor);
        fixedHundred = p->fixedHundred;
        if (fixedHundred) {
            up.value = down.value = ValueShow::Fixed;
            up.fixedText = down.fixedText = QStringLiteral("100");
        } else if (values == Values::Reshow) {
            up.value = down.value = ValueShow::Reshow;
        }
    }
    up.readOnly = down.readOnly = fixedHundred;
    up.factor = down.factor = factor;
    FamilyLook look;
    look.rows = {up, down};
    look.memory = FactorMemory::Input;
    look.memoryKey = QLatin1String("AIN_") + input;
    return look;
}

std::optional<FamilyLook> stepsLook(const EditorContext& ctx, const Choice& chosen, Values values) {
    const Presentation* p = findCase(stepCases, chosen);
    if (!p)
        return std::nullopt;
    double factor = 1.0;
    factorOf(ctx, *p, &factor);
    FamilyLook look;
    for (int i = 0; i <= 7; ++i) {
        RowLook row;
        row.name = QStringLiteral("Step%1Nr").arg(i);
        row.caption = QStringLiteral("Ст%1").arg(i) + QString::fromUtf8(p->caption1);
        lookUnit(ctx, p->unitFrom, p->unitText, &row);
        row.factor = factor;
        if (values == Values::Reshow)
            row.value = ValueShow::Reshow;
        look.rows.append(row);
    }
    look.memory = FactorMemory::Input;
    look.memoryKey = QStringLiteral("Step");
    return look;
}

FamilyLook accelLook(const EditorContext& ctx, const Choice& chosen, Values values) {
    RowLook up;
    up.name = QStringLiteral("DP_OgrNr_UP");
    RowLook down;
    down.name = QStringLiteral("DP_OgrNr_DOWN");
    double factor = 1.0;
    if (const Presentation* p = findCase(accelCases, chosen)) {
        up.caption = QString::fromUtf8(p->caption1);
        down.caption = QString::fromUtf8(p->caption2);
        lookUnit(ctx, p->unitFrom, p->unitText, &up);
        lookUnit(ctx, p->unitFrom, p->unitText, &down);
        factorOf(ctx, *p, &factor);
        if (values == Values::Reshow)
            up.value = down.value = ValueShow::Reshow;
    }
    up.factor = down.factor = factor;
    FamilyLook look;
    look.rows = {up, down};
    look.memory = FactorMemory::Input;
    look.memoryKey = QStringLiteral("Accel");
    return look;
}

template <std::size_t N>
std::optional<FamilyLook> outputLook(const EditorContext& ctx, const Presentation (&cases)[N],
                                     const QString& dependent, const Choice& chosen,
                                     Values values) {
    RowLook row;
    row.name = dependent;
    if (const Presentation* p = findCase(cases, chosen)) {
        // An output showing the reference has followed it already, converted from the
        // previous reference factor.
        if (values == Values::Reshow && p->unitFrom == UnitFrom::Reference)
            return std::nullopt;
        double factor = 0.0;
        if (!factorOf(ctx, *p, &factor))
            return std::nullopt; // no table entry for this power size: the rule stops
        lookUnit(ctx, p->unitFrom, p->unitText, &row);
        row.factor = factor;
    }
    // Without a case the row keeps its factor and shows the stored value with it.
    row.value = values == Values::Reshow ? ValueShow::Reshow : ValueShow::StoredTimes;
    FamilyLook look;
    look.rows = {row};
    look.memory = FactorMemory::Output;
    look.memoryKey = dependent;
    return look;
}

// One row of the comparator table.
enum class Eval { SignAbs, AbsValueDefault, AbsValue, SignValue };
enum class Level {
    Value,
    SpeedScaled,
    IqTable,
    Angle360,
    D,
};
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
        if (ctx.schemaType == SchemaType::Sio)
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

// The evaluation row offers the choices the compared quantity allows.
ChoiceLook evaluationLook(const QString& name, Eval eval) {
    const QString sign = QStringLiteral("sign");
    const QString abs = QStringLiteral("abs");
    ChoiceLook look;
    look.name = name;
    switch (eval) {
    case Eval::SignAbs:
        look.choices = QStringList{sign, abs};
        break;
    case Eval::AbsValueDefault:
        look.choices = QStringList{abs};
        look.value = abs;
        look.valueIsDefault = true;
        break;
    case Eval::AbsValue:
        look.choices = QStringList{abs};
        look.value = abs;
        break;
    case Eval::SignValue:
        look.choices = QStringList{sign};
        look.value = sign;
        break;
    }
    return look;
}

std::optional<FamilyLook> comparatorLook(const EditorContext& ctx, int i, const Choice& chosen,
                                         Values values) {
    const ComparatorCase* c = nullptr;
    for (const ComparatorCase& candidate : comparatorCases) {
        if (matches(candidate.text, chosen))
            c = &candidate;
    }
    if (!c)
        return std::nullopt;
    double factor = 0.0;
    std::optional<double> k;
    if (!levelFactor(ctx, *c, &factor) || !conversion(ctx, *c, factor, &k))
        return std::nullopt;
    const QString prefix = QStringLiteral("FUNC%1_").arg(i);
    FamilyLook look;
    look.choice = evaluationLook(prefix + QStringLiteral("Eval"), c->eval);
    for (const char* suffix : {"Level", "Hyst"}) {
        RowLook row;
        row.name = prefix + QLatin1String(suffix);
        lookUnit(ctx, c->unitFrom, c->unitText, &row);
        row.factor = factor;
        if (values == Values::Reshow)
            row.value = ValueShow::Reshow;
        row.convert = k;
        look.rows.append(row);
    }
    look.memory = FactorMemory::Output;
    look.memoryKey = QStringLiteral("FUNC%1").arg(i);
    return look;
}

struct OutputFamily {
    const char* selector;
    const char* dependent;
    bool pulse;
};

const OutputFamily outputFamilies[] = {
    {"AOUT_DAC1", "AOUT_KDAC1", false},
    {"AOUT_DAC2", "AOUT_KDAC2", false},
    {"IMPOUT_PO1", "IMPOUT_KPO1", true},
    {"IMPOUT_PO2", "IMPOUT_KPO2", true},
};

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

FamilyLook speedSettingsLook(const EditorContext& ctx) {
    static const char* const bases[] = {"TR_UPmax", "TR_DOWNmax", "ZI_Nr_2zone"};
    FamilyLook look;
    for (const char* base : bases) {
        for (int set = 1; set <= 4; ++set) {
            const QString name = QLatin1String(base) + QString::number(set);
            bool ok = false;
            ctx.doc->number(name, &ok);
            if (!ok || !ctx.doc->contains(name))
                continue;
            // The cell is in the speed unit; the commit must divide by the same factor.
            RowLook row;
            row.name = name;
            row.factor = ctx.units.speedFactor;
            row.value = ValueShow::StoredTimes;
            look.rows.append(row);
        }
    }
    return look;
}

std::optional<FamilyLook> look(const EditorContext& ctx, const QString& selector, Values values) {
    const std::optional<Choice> chosen = chosenOf(ctx, selector);
    if (!chosen)
        return std::nullopt;
    for (const InputFamily& f : inputFamilies) {
        if (selector == QLatin1String(f.selector))
            return inputLook(ctx, f, *chosen, values);
    }
    for (const OutputFamily& f : outputFamilies) {
        if (selector == QLatin1String(f.selector)) {
            const QString dependent = QLatin1String(f.dependent);
            return f.pulse ? outputLook(ctx, pulseOutputCases, dependent, *chosen, values)
                           : outputLook(ctx, analogOutputCases, dependent, *chosen, values);
        }
    }
    if (selector == stepSelector)
        return stepsLook(ctx, *chosen, values);
    if (selector == accelSelector)
        return accelLook(ctx, *chosen, values);
    if (const int i = comparatorIndex(selector))
        return comparatorLook(ctx, i, *chosen, values);
    return std::nullopt;
}

namespace {

void applyFamily(EditorContext& ctx, TreeKind kind, const QString& selector, Values values) {
    // A family follows a selector the tree shows; without that row the dependents stay.
    if (!ctx.tree(kind)->findRow(selector))
        return;
    if (const std::optional<FamilyLook> l = look(ctx, selector, values))
        RowLooks::apply(ctx, kind, *l);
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
    RowLooks::apply(ctx, kind, speedSettingsLook(ctx));
}

} // namespace

void apply(EditorContext& ctx, TreeKind kind, const QString& selector) {
    applyFamily(ctx, kind, selector, Values::Keep);
}

void applyAll(EditorContext& ctx, TreeKind kind) {
    applyEveryFamily(ctx, kind, Values::Keep);
}

void applyAfterUnitChange(EditorContext& ctx, TreeKind kind) {
    applyEveryFamily(ctx, kind, Values::Reshow);
}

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

bool analogReferenceFactor(const EditorContext& ctx, double* factor) {
    return referenceEntry(ctx, ctx.tables->analogReference, factor);
}

bool pulseReferenceFactor(const EditorContext& ctx, double* factor) {
    return referenceEntry(ctx, ctx.tables->pulseReference, factor);
}

} // namespace DependentRules
