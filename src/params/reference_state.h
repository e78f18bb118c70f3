#pragma once

#include "core/schema_types.h"
#include "params/display_units.h"

#include <QString>

class SchemaDocument;
struct DisplayUnits;

// The control-panel reference as the parameter rules leave it: the panel reads unit, factor,
// limits and slider ticks from here. Display reference = stored reference x factor.
struct ReferenceState {
    // Values of the active set's TR_Ena, TR_In and RS_Ena, read at build and after their edit.
    int trEna = 0;
    int trIn = 0;
    int rsEna = 0;

    QString unit;
    std::optional<UnitKind> unitKind = UnitKind::Speed; // what `unit` is, if a speed or angle
    double factor;
    double previousFactor = 1.0;
    double maximum = 0.0;
    double minimum = 0.0;
    int sliderMinimum = 0;
    int sliderMaximum = 0;
    int sliderTick = 1;

    // Before the first build: "об/мин" with factor 30/pi.
    ReferenceState();

    // Re-reads TR_Ena, TR_In and RS_Ena of the active set.
    void readModeFrom(const SchemaDocument& doc);
    // The reference rules: unit, factor and limits from the mode, the schema type and the
    // units. Keeps the maximum when the rule says so (torque reference).
    void applyRules(const SchemaDocument& doc, SchemaType schemaType, const DisplayUnits& units);
    // Sets maximum, minimum and the slider from a new maximum.
    void setMaximum(double max);

    bool isAngleBased() const { return trEna == 1 && trIn != 0; }
};
