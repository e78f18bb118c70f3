#pragma once

// When a sweep of the capture starts. Without a slope sweeps follow one another at once. With
// one, a sweep starts at the segment whose slope passes the threshold (rising: at or above it,
// falling: at or below its negative); in the automatic mode a sweep's worth of samples without
// such a segment is shown as a sweep all the same, so a steady signal is still drawn.
struct OscTrigger {
    enum class Slope { None, Rising, Falling };

    Slope slope = Slope::None;
    bool automatic = true;
    double threshold = 0.0; // volts per second
    double dt = 0.1;        // seconds between samples

    // Whether the segment from `previous` to `current` (volts) starts a sweep.
    bool fires(double previous, double current) const;
};
