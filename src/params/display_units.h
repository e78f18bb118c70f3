#pragma once

#include <QString>
#include <optional>

enum class UnitKind { Speed = 0, Angle = 1 };

// The speed and angle units a schema window shows. Stored speeds are rad/s and stored angles
// degrees; display value = stored value x factor.
struct DisplayUnits {
    int speedIndex = 0;
    QString speedUnit;
    double speedFactor;
    double previousSpeedFactor = 1.0;
    int angleIndex = 1;
    QString angleUnit;
    double angleFactor = 1.0;
    double previousAngleFactor = 1.0;

    // Before the first build: "об/мин" and "гр".
    DisplayUnits();

    // Index of `Units_Nr` (0 "об/мин", 1 "Гц", 2 "рад/с"); out-of-range indices fall back to 0.
    void setSpeedIndex(int index);
    // Index of `Units_Ar` (0 "рад", 1 "гр"); out-of-range indices fall back to 1.
    void setAngleIndex(int index);

    static int speedUnitCount();
    static QString speedUnitText(int index);
    static double speedUnitFactor(int index);
    static int angleUnitCount();
    static QString angleUnitText(int index);
    static double angleUnitFactor(int index);

    // Speed for one of the speed units' texts, Angle for one of the angle units'; none else.
    static std::optional<UnitKind> kindOf(const QString& unit);
    static bool isSpeedUnit(const QString& unit);
    static bool isAngleUnit(const QString& unit);
    // Fpwm and Fsnom1..4 keep their stored unit even when it is a speed unit.
    static bool keepsStoredUnit(const QString& name);
    // A speed unit on an element that is not one of the frequencies above.
    static bool isSpeedConverted(const QString& unit, const QString& name);
    static bool isAngleConverted(const QString& unit) { return isAngleUnit(unit); }
};
