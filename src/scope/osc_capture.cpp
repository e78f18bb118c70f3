#include "scope/osc_capture.h"

#include <climits>
#include <cmath>

namespace {

int toSweep(double n) {
    if (!std::isfinite(n) || n <= 0)
        return 0;
    return n >= INT_MAX ? INT_MAX : static_cast<int>(n);
}

} // namespace

OscCapture::OscCapture() : m_data(Channels) {}

void OscCapture::restart() {
    // The vectors are cleared, never replaced: the panel holds the buffer by reference.
    for (std::vector<double>& channel : m_data)
        channel.clear();
    m_values.clear();
    m_lastValues.clear();
    m_lastVolts.clear();
    m_pendingValues.clear();
    m_pendingVolts.clear();
    m_position = 0;
    m_waiting = true;
}

void OscCapture::append(double value, double scale) {
    const double volts = value / scale;
    if (!m_waiting) {
        write(value, volts);
        return;
    }
    if (m_trigger.slope == OscTrigger::Slope::None) {
        startSweep();
        write(value, volts);
        return;
    }
    if (!m_pendingVolts.empty() && m_trigger.fires(m_pendingVolts.back(), volts)) {
        // The sweep starts with the segment that triggered it.
        const double firstValue = m_pendingValues.back();
        const double firstVolts = m_pendingVolts.back();
        startSweep();
        write(firstValue, firstVolts);
        if (!m_waiting) {
            write(value, volts);
        } else {
            m_pendingValues = {value};
            m_pendingVolts = {volts};
        }
        return;
    }
    if (!m_trigger.automatic) {
        // Only the previous sample matters for the next edge.
        m_pendingValues.clear();
        m_pendingVolts.clear();
    }
    m_pendingValues.push_back(value);
    m_pendingVolts.push_back(volts);
    if (m_trigger.automatic && m_pendingValues.size() > static_cast<std::size_t>(m_sweep)) {
        // No trigger within a sweep: the samples waited for it are drawn as the sweep.
        const std::vector<double> values = std::move(m_pendingValues);
        const std::vector<double> voltages = std::move(m_pendingVolts);
        startSweep();
        for (std::size_t i = 0; i < values.size(); ++i)
            write(values[i], voltages[i]);
    }
}

void OscCapture::startSweep() {
    m_waiting = false;
    m_position = 0;
    m_pendingValues.clear();
    m_pendingVolts.clear();
}

void OscCapture::write(double value, double volts) {
    const std::size_t k = static_cast<std::size_t>(m_position);
    if (k < m_values.size()) {
        m_values[k] = value;
        m_data[0][k] = volts;
    } else {
        m_values.push_back(value);
        m_data[0].push_back(volts);
        for (std::size_t c = 1; c < m_data.size(); ++c)
            m_data[c].push_back(0.0);
    }
    ++m_position;
    if (m_position > m_sweep)
        endSweep();
}

void OscCapture::endSweep() {
    // What is left of an older, longer sweep goes: the screen is this sweep now.
    const std::size_t size = static_cast<std::size_t>(m_position);
    for (std::vector<double>& channel : m_data)
        channel.resize(size);
    m_values.resize(size);
    m_lastValues = m_values;
    m_lastVolts = m_data[0];
    m_waiting = true;
    m_position = 0;
    m_pendingValues = {m_lastValues.back()};
    m_pendingVolts = {m_lastVolts.back()};
}

int OscCapture::sweepAtStart(double timeBase, double deltaT) {
    if (!(deltaT > 0))
        return 0;
    return toSweep(std::round(timeBase / deltaT));
}

int OscCapture::sweepOnChange(double timeBase, double deltaT) {
    if (!(deltaT > 0) || !(timeBase > 0))
        return 0;
    double q = std::trunc(timeBase / deltaT);
    // The division rounds; the remainder tells on which side of q the exact quotient lies.
    if (std::fma(-q, deltaT, timeBase) < 0)
        q -= 1;
    return toSweep(q);
}
