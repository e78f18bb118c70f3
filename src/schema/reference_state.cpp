#include "schema/reference_state.h"

#include "core/number_text.h"
#include "core/schema_document.h"
#include "schema/display_units.h"

#include <QString>
#include <cmath>

namespace {

// Reference factor of the percent reference: 150/pi.
constexpr double percentFactor = 47.7464829275686;

QString activeName(const SchemaDocument& doc, const char* base) {
    return QLatin1String(base) + QString::number(doc.currParamSet());
}

int activeInteger(const SchemaDocument& doc, const char* base) {
    return doc.integer(activeName(doc, base));
}

} // namespace

ReferenceState::ReferenceState()
    : unit(DisplayUnits::speedUnitText(0)), factor(DisplayUnits::speedUnitFactor(0)) {}

void ReferenceState::readModeFrom(const SchemaDocument& doc) {
    trEna = activeInteger(doc, "TR_Ena");
    trIn = activeInteger(doc, "TR_In");
    rsEna = activeInteger(doc, "RS_Ena");
}

void ReferenceState::applyRules(const SchemaDocument& doc, int schemaType,
                                const DisplayUnits& units) {
    if (trEna == 1 && trIn != 0) {
        unit = units.angleUnit;
        factor = units.angleFactor * 360.0;
        setMaximum(NumberText::roundHalfEven(factor / 2.0));
    } else if (trEna == 1) {
        unit = QStringLiteral("%");
        factor = percentFactor;
        setMaximum(100.0);
    } else if (schemaType == 1) {
        unit = units.speedUnit;
        factor = units.speedFactor;
        bool okF = false;
        bool okZ = false;
        const double fsmax = doc.number(activeName(doc, "Fsmax"), &okF);
        const double zp = doc.number(activeName(doc, "Zp"), &okZ);
        // Without a pole-pair count the maximum cannot be known; it stays as it was.
        if (okF && okZ && zp != 0.0)
            setMaximum(NumberText::roundHalfEven(factor * 2.0 * M_PI * fsmax / zp));
    } else if (rsEna != 1) {
        unit = QStringLiteral("Н·м");
        factor = 1.0;
    } else {
        unit = units.speedUnit;
        factor = units.speedFactor;
        bool ok = false;
        const double nrmax = doc.number(activeName(doc, "Nrmax"), &ok);
        if (ok)
            setMaximum(NumberText::roundHalfEven(factor * nrmax));
    }
}

void ReferenceState::setMaximum(double max) {
    maximum = max;
    minimum = -max;
    sliderMaximum = static_cast<int>(NumberText::roundHalfEven(max));
    sliderMinimum = -sliderMaximum;
    const int tick = static_cast<int>(std::ceil(std::fabs(max) / 5.0));
    sliderTick = tick > 0 ? tick : 1;
}
