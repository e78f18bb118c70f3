#include "scope/osc_trigger.h"

bool OscTrigger::fires(double previous, double current) const {
    if (!(dt > 0))
        return false;
    const double rate = (current - previous) / dt;
    switch (slope) {
    case Slope::Rising:
        return rate >= threshold;
    case Slope::Falling:
        return rate <= -threshold;
    case Slope::None:
        break;
    }
    return false;
}
