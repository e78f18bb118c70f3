#pragma once

#include "scope/osc_panel_data.h"
#include "scope/osc_trigger.h"

#include <vector>

// The capture buffer of the oscilloscope window and its sweeps. Samples come one at a time;
// a sweep holds N+1 of them and starts as the trigger says. The display panel reads the
// screen buffer by reference: the sweep under way written over the last whole sweep from the
// left, as a beam writes over what it drew before, so that a whole trace stays on screen. Only
// channel 0 is ever written; the variable's own values (before the channel scale) are kept
// beside it for export.
class OscCapture {
public:
    static constexpr int Channels = 4;

    OscCapture();

    // What the screen shows.
    const OscilloscopePanelData& data() const { return m_data; }
    // The variable's values of the samples on screen, in its own unit.
    const std::vector<double>& values() const { return m_values; }
    int length() const { return static_cast<int>(m_values.size()); }

    // The last whole sweep: values in the variable's unit and as volts. Empty until one ends.
    const std::vector<double>& sweepValues() const { return m_lastValues; }
    const std::vector<double>& sweepVolts() const { return m_lastVolts; }

    // Samples written into the sweep under way; 0 while waiting for the trigger.
    int writePosition() const { return m_position; }
    // Waiting for the trigger: the screen keeps the last whole sweep.
    bool waiting() const { return m_waiting; }
    // The highest write position of a sweep; a sweep holds N+1 samples.
    int sweepLength() const { return m_sweep; }
    void setSweepLength(int n) { m_sweep = n < 0 ? 0 : n; }
    void setTrigger(const OscTrigger& trigger) { m_trigger = trigger; }
    const OscTrigger& trigger() const { return m_trigger; }
    // A new recording: waits for the trigger (if any); the screen keeps what it shows.
    void restart();

    // One sample: value in the variable's unit, shown as value / scale volts.
    void append(double value, double scale);

    // N for a time base at Start: the quotient rounded to nearest.
    static int sweepAtStart(double timeBase, double deltaT);
    // N after a time-base change: the exact quotient of the two numbers, truncated. 0.5 s
    // over 0.1 s is just under 5 (0.1 is slightly more than a tenth), so this gives 4 where
    // Start gives 5.
    static int sweepOnChange(double timeBase, double deltaT);

private:
    void startSweep();
    void write(double value, double volts);
    void endSweep();

    OscilloscopePanelData m_data;
    std::vector<double> m_values;
    std::vector<double> m_lastValues;
    std::vector<double> m_lastVolts;
    // Samples since the trigger was armed, for the automatic mode (at most a sweep's worth).
    std::vector<double> m_pendingValues;
    std::vector<double> m_pendingVolts;
    OscTrigger m_trigger;
    int m_position = 0;
    int m_sweep = 0;
    bool m_waiting = true;
};
