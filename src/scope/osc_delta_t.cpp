#include "scope/osc_delta_t.h"

#include <algorithm>
#include <cmath>

namespace OscDeltaT {

bool inRange(double seconds) {
    return seconds >= minimum && seconds <= maximum;
}

double fromStored(double seconds) {
    if (!std::isfinite(seconds) || !(seconds > 0))
        return fallback;
    return std::clamp(seconds, minimum, maximum);
}

} // namespace OscDeltaT
