#include "params/reference_state.h"

#include "core/number_text.h"
#include "core/schema_document.h"
#include "params/display_units.h"

#include <QDomElement>
#include <QString>
#include <cmath>
#include <optional>

namespace {

// Reference factor of the percent reference: 150/pi.
constexpr double percentFactor = 47.7464829275686;

QString activeName(const SchemaDocument& doc, const char* base) {
    return QLatin1String(base) + QString::number(doc.currParamSet());
}

int activeInteger(const SchemaDocument& doc, const char* base) {
    return doc.integer(activeName(doc, base));
}

// A finite number from an attribute of the element, or nothing.
std::optional<double> finiteAttribute(const QDomElement& e, const char* attribute) {
    if (!e.hasAttribute(QLatin1String(attribute)))
        return std::nullopt;
    bool ok = false;
    const double v = NumberText::toNumber(e.attribute(QLatin1String(attribute)), &ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The active set's value of a setting that a reference limit is made of. A value that is not
// finite, or lies beyond the setting's own Min/Max, gives way to those limits: a file must not
// turn the reference into nan or an endless slider. Nothing when no usable number is left.
std::optional<double> activeLimit(const SchemaDocument& doc, const char* base) {
    const QString name = activeName(doc, base);
    const QDomElement e = doc.element(name);
    const std::optional<double> min = finiteAttribute(e, "Min");
    const std::optional<double> max = finiteAttribute(e, "Max");
    bool ok = false;
    double v = NumberText::toNumber(doc.value(name), &ok);
    if (!ok)
        return std::nullopt;
    if (std::isnan(v))
        return max;
    if (max && v > *max)
        v = *max;
    if (min && v < *min)
        v = *min;
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

} // namespace

ReferenceState::ReferenceState()
    : unit(DisplayUnits::speedUnitText(0)), factor(DisplayUnits::speedUnitFactor(0)) {}

void ReferenceState::readModeFrom(const SchemaDocument& doc) {
    trEna = activeInteger(doc, "TR_Ena");
    trIn = activeInteger(doc, "TR_In");
    rsEna = activeInteger(doc, "RS_Ena");
}

void ReferenceState::applyRules(const SchemaDocument& doc, SchemaType schemaType,
                                const DisplayUnits& units) {
    if (trEna == 1 && trIn != 0) {
        unit = units.angleUnit;
        unitKind = UnitKind::Angle;
        factor = units.angleFactor * 360.0;
        setMaximum(NumberText::roundHalfEven(factor / 2.0));
    } else if (trEna == 1) {
        unit = QStringLiteral("%");
        unitKind = std::nullopt;
        factor = percentFactor;
        setMaximum(100.0);
    } else if (schemaType == SchemaType::Sio) {
        unit = units.speedUnit;
        unitKind = UnitKind::Speed;
        factor = units.speedFactor;
        const std::optional<double> fsmax = activeLimit(doc, "Fsmax");
        const std::optional<double> zp = activeLimit(doc, "Zp");
        // Without a pole-pair count the maximum cannot be known; it stays as it was.
        if (fsmax && zp && *zp != 0.0)
            setMaximum(NumberText::roundHalfEven(factor * 2.0 * M_PI * *fsmax / *zp));
    } else if (rsEna != 1) {
        unit = QStringLiteral("Н·м");
        unitKind = std::nullopt;
        factor = 1.0;
    } else {
        unit = units.speedUnit;
        unitKind = UnitKind::Speed;
        factor = units.speedFactor;
        if (const std::optional<double> nrmax = activeLimit(doc, "Nrmax"))
            setMaximum(NumberText::roundHalfEven(factor * *nrmax));
    }
}

void ReferenceState::setMaximum(double max) {
    // A maximum that is no number keeps the one before (a tiny pole-pair count can still make
    // the quotient overflow).
    if (!std::isfinite(max))
        return;
    maximum = max;
    minimum = -max;
    // The slider saturates instead of wrapping; its bounds stay negatable.
    sliderMaximum = NumberText::saturatedInt(NumberText::roundHalfEven(max));
    sliderMinimum = -sliderMaximum;
    const int tick = NumberText::saturatedInt(std::ceil(std::fabs(max) / 5.0));
    sliderTick = tick > 0 ? tick : 1;
}
