#pragma once

#include "core/schema_types.h"

#include <array>

// Full-scale factors of the analog and pulse outputs, per schema type. Power-size tables have
// nine entries (power size 1..9), speed lists one per speed unit ("об/мин", "Гц", "рад/с"),
// angle lists one per angle-unit index (0 "рад", 1 "гр").
using SizeTable = std::array<double, 9>;
using SpeedList = std::array<double, 3>;
using AngleList = std::array<double, 2>;

// Reference factors by reference mode: torque (by power size), speed (by speed unit),
// percent, angle (by angle unit).
struct ReferenceTable {
    SizeTable torque;
    SpeedList speed;
    double percent;
    AngleList angle;
};

struct FactorTables {
    SchemaType schemaType;
    // Analog outputs.
    SizeTable current;
    SizeTable secondCurrent;
    SizeTable torque;
    ReferenceTable analogReference;
    // Pulse outputs.
    SizeTable pulseTorque;
    SizeTable pulseCurrent;
    ReferenceTable pulseReference;
};

// Lists that are the same for every schema type.
namespace CommonFactors {
// Ramp output ("Выход ЗИ") of an analog output.
extern const SpeedList rampSpeed;
extern const SizeTable rampTorque;
// Speed ("Nr") of an analog output.
extern const SpeedList analogSpeed;
// Speed ("|Nr|") of a pulse output.
extern const SpeedList pulseSpeed;
// Level factor of a comparator on "Iq".
extern const SizeTable comparatorIq;
} // namespace CommonFactors

// The tables of a schema type; types without tables of their own borrow those of the
// nearest relative (see factor_tables.cpp).
const FactorTables& factorTablesFor(SchemaType schemaType);

// Entry `oneBased` of a table; false when it is out of range.
template <std::size_t N>
bool tableEntry(const std::array<double, N>& table, int oneBased, double* out) {
    if (oneBased < 1 || oneBased > static_cast<int>(N))
        return false;
    *out = table[static_cast<std::size_t>(oneBased - 1)];
    return true;
}
