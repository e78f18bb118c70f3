#pragma once

// The sampling interval DeltaT, in seconds, wherever it comes from (the inspector, the
// settings file, the default). Below 50 ms a one-register poll no longer fits its period on a
// 9600-baud line (request and answer take 20 to 40 ms with ASCII framing), and the samples
// would stand for times they were not taken at; above a minute a sweep of the shortest time
// base holds no sample at all and the timer period is still far from its limit.
namespace OscDeltaT {

constexpr double fallback = 0.1;
constexpr double minimum = 0.05;
constexpr double maximum = 60.0;

bool inRange(double seconds);
// A stored value: within the range as it is, clamped into it when finite and positive, else
// the default.
double fromStored(double seconds);

} // namespace OscDeltaT
