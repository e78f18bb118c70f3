#include "params/display_units.h"

#include <QStringList>
#include <cmath>

namespace {

struct UnitEntry {
    const char* text;
    double factor;
};

// Indexed by Units_Nr. Stored speeds are rad/s.
const UnitEntry speedUnits[] = {
    {"об/мин", 30.0 / M_PI},
    {"Гц", 1.0 / (2.0 * M_PI)},
    {"рад/с", 1.0},
};

// Indexed by Units_Ar. Stored angles are degrees.
const UnitEntry angleUnits[] = {
    {"рад", M_PI / 180.0},
    {"гр", 1.0},
};

constexpr int speedCount = sizeof(speedUnits) / sizeof(speedUnits[0]);
constexpr int angleCount = sizeof(angleUnits) / sizeof(angleUnits[0]);

const char* const keepStoredUnit[] = {"Fpwm", "Fsnom1", "Fsnom2", "Fsnom3", "Fsnom4"};

} // namespace

DisplayUnits::DisplayUnits() {
    setSpeedIndex(0);
    setAngleIndex(1);
    previousSpeedFactor = 1.0;
    previousAngleFactor = 1.0;
}

void DisplayUnits::setSpeedIndex(int index) {
    if (index < 0 || index >= speedCount)
        index = 0;
    speedIndex = index;
    speedUnit = speedUnitText(index);
    speedFactor = speedUnitFactor(index);
}

void DisplayUnits::setAngleIndex(int index) {
    if (index < 0 || index >= angleCount)
        index = 1;
    angleIndex = index;
    angleUnit = angleUnitText(index);
    angleFactor = angleUnitFactor(index);
}

int DisplayUnits::speedUnitCount() {
    return speedCount;
}

QString DisplayUnits::speedUnitText(int index) {
    return index >= 0 && index < speedCount ? QString::fromUtf8(speedUnits[index].text) : QString();
}

double DisplayUnits::speedUnitFactor(int index) {
    return index >= 0 && index < speedCount ? speedUnits[index].factor : 1.0;
}

int DisplayUnits::angleUnitCount() {
    return angleCount;
}

QString DisplayUnits::angleUnitText(int index) {
    return index >= 0 && index < angleCount ? QString::fromUtf8(angleUnits[index].text) : QString();
}

double DisplayUnits::angleUnitFactor(int index) {
    return index >= 0 && index < angleCount ? angleUnits[index].factor : 1.0;
}

std::optional<UnitKind> DisplayUnits::kindOf(const QString& unit) {
    if (isSpeedUnit(unit))
        return UnitKind::Speed;
    if (isAngleUnit(unit))
        return UnitKind::Angle;
    return std::nullopt;
}

bool DisplayUnits::isSpeedUnit(const QString& unit) {
    for (const UnitEntry& e : speedUnits) {
        if (unit == QString::fromUtf8(e.text))
            return true;
    }
    return false;
}

bool DisplayUnits::isAngleUnit(const QString& unit) {
    for (const UnitEntry& e : angleUnits) {
        if (unit == QString::fromUtf8(e.text))
            return true;
    }
    return false;
}

bool DisplayUnits::keepsStoredUnit(const QString& name) {
    for (const char* n : keepStoredUnit) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

bool DisplayUnits::isSpeedConverted(const QString& unit, const QString& name) {
    return isSpeedUnit(unit) && !keepsStoredUnit(name);
}
