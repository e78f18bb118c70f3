#include "params/factor_tables.h"

namespace CommonFactors {
const SpeedList rampSpeed = {7.5, 0.125, 0.7854};
const SizeTable rampTorque = {0.25, 0.5, 0.75, 1, 1.25, 2, 2.5, 3.75, 3.75};
const SpeedList analogSpeed = {7.5, 0.125, 0.7854};
const SpeedList pulseSpeed = {300, 5, 31.42};
const SizeTable comparatorIq = {64, 128, 128, 256, 256, 512, 512, 1024, 1024};
} // namespace CommonFactors

namespace {

constexpr SizeTable all(double v) {
    return {v, v, v, v, v, v, v, v, v};
}

// Shared rows.
constexpr SizeTable asyncCurrent = {0.05, 0.1, 0.1, 0.2, 0.2, 0.4, 0.4, 0.8, 0.8};
constexpr SizeTable asyncSecondCurrent = {0.08, 0.16, 0.16, 0.32, 0.32, 0.64, 0.64, 1.28, 1.28};
constexpr SizeTable asyncTorque = {0.25, 0.5, 0.5, 1, 1, 2, 2, 5, 5};
constexpr SizeTable syncCurrent = {0.05, 0.05, 0.1, 0.1, 0.2, 0.2, 0.4, 0.8, 0.8};
constexpr SizeTable syncSecondCurrent = {0.08, 0.16, 0.32, 0.32, 0.32, 0.32, 1.28, 1.28, 1.28};
constexpr SizeTable syncTorque = {0.25, 0.25, 0.5, 0.5, 1, 1, 2, 5, 5};
constexpr SizeTable vectorAnalogRefTorque = {0.25, 0.5, 0.75, 1, 1.25, 2, 2.5, 3.75, 3.75};
constexpr SizeTable vectorPulseTorque = {1, 1, 1, 1, 1, 1, 1, 5, 5};

constexpr ReferenceTable sioAnalogReference = {all(7.5), {7.5, 7.5, 7.5}, 0.25, {0.25, 0.25}};
constexpr ReferenceTable sensorAnalogReference = {
    vectorAnalogRefTorque, {7.5, 0.125, 0.7854}, 0.25, {0.9, 0.015708}};
constexpr ReferenceTable vioAnalogReference = {
    vectorAnalogRefTorque, {7.5, 0.125, 0.7854}, 0.25, {0.25, 0.25}};

constexpr ReferenceTable sioPulseReference = {all(300), {300, 300, 300}, 10, {10, 10}};
constexpr ReferenceTable sensorPulseReference = {
    vectorPulseTorque, {300, 5, 31.42}, 10, {30, 0.5236}};
constexpr ReferenceTable vioPulseReference = {vectorPulseTorque, {300, 5, 31.42}, 10, {10, 10}};

// SIO has no second current, torque or pulse torque table of its own: it shares the power
// sizes of VIC and VIO, so it takes their rows. VSO (synchronous, VSC power sizes, no speed
// sensor) takes the VSC current and torque rows and the sensorless (VIO) reference rows; VR
// takes the VIC tables.
const FactorTables tables[] = {
    {SchemaType::Sio, asyncCurrent, asyncSecondCurrent, asyncTorque, sioAnalogReference,
     vectorPulseTorque, all(1), sioPulseReference},
    {SchemaType::Vic, asyncCurrent, asyncSecondCurrent, asyncTorque, sensorAnalogReference,
     vectorPulseTorque, all(1), sensorPulseReference},
    {SchemaType::Vsc, syncCurrent, syncSecondCurrent, syncTorque, sensorAnalogReference, all(1),
     all(1), sensorPulseReference},
    {SchemaType::Vio, asyncCurrent, asyncSecondCurrent, asyncTorque, vioAnalogReference,
     vectorPulseTorque, all(1), vioPulseReference},
    {SchemaType::Vso, syncCurrent, syncSecondCurrent, syncTorque, vioAnalogReference, all(1),
     all(1), vioPulseReference},
    {SchemaType::Vr, asyncCurrent, asyncSecondCurrent, asyncTorque, sensorAnalogReference,
     vectorPulseTorque, all(1), sensorPulseReference},
};

} // namespace

const FactorTables& factorTablesFor(SchemaType schemaType) {
    for (const FactorTables& t : tables) {
        if (t.schemaType == schemaType)
            return t;
    }
    return tables[1]; // unknown codes are treated as VIC, like the template choice
}
