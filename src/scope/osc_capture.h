#pragma once

#include "scope/oscilloscope_panel.h"

#include <vector>

// The capture buffer of the oscilloscope window and its sweep: the display panel reads the
// buffer by reference; each sample grows every channel by one until the sweep is full, then
// the next sample starts a new sweep on an empty screen. Only channel 0 is ever written; the
// variable's own values (before the channel scale) are kept beside it for export.
class OscCapture {
public:
    static constexpr int Channels = 4;

    OscCapture();

    const OscilloscopePanelData& data() const { return m_data; }
    // The variable's values of the samples in the buffer, in its own unit.
    const std::vector<double>& values() const { return m_values; }
    int length() const { return static_cast<int>(m_values.size()); }

    int writePosition() const { return m_position; }
    // The highest write position of a sweep; a sweep holds N+1 samples.
    int sweepLength() const { return m_sweep; }
    void setSweepLength(int n) { m_sweep = n < 0 ? 0 : n; }
    // The next sample goes to position 0; the buffer keeps what it holds until then.
    void restart() { m_position = 0; }

    // One sample: value in the variable's unit, shown as value / scale volts.
    void append(double value, double scale);

    // N for a time base at Start: the quotient rounded to nearest.
    static int sweepAtStart(double timeBase, double deltaT);
    // N after a time-base change: the exact quotient of the two numbers, truncated. 0.5 s
    // over 0.1 s is just under 5 (0.1 is slightly more than a tenth), so this gives 4 where
    // Start gives 5.
    static int sweepOnChange(double timeBase, double deltaT);

private:
    OscilloscopePanelData m_data;
    std::vector<double> m_values;
    int m_position = 0;
    int m_sweep = 0;
};
