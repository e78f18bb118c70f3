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

void OscCapture::append(double value, double scale) {
    const std::size_t size = static_cast<std::size_t>(m_position) + 1;
    for (std::vector<double>& channel : m_data)
        channel.resize(size, 0.0);
    m_values.resize(size, 0.0);
    m_data[0][m_position] = value / scale;
    m_values[m_position] = value;
    ++m_position;
    if (m_position > m_sweep)
        m_position = 0;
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
