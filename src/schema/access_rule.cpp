#include "schema/access_rule.h"

namespace AccessRule {

namespace {
// Highest access code each level may still edit; levels from 2 up are bound only by
// NeverEditable.
struct LevelBound {
    int level;
    int highestEditable;
};
constexpr LevelBound levelBounds[] = {{0, 1}, {1, 111}};
} // namespace

bool isReadOnly(int accessCode, int accessLevel) {
    if (accessCode >= NeverEditable)
        return true;
    const int level = accessLevel < 0 ? 0 : accessLevel;
    for (const LevelBound& bound : levelBounds) {
        if (bound.level == level)
            return accessCode > bound.highestEditable;
    }
    return false;
}

bool isReadOnly(const QString& accessText, int accessLevel) {
    const QString text = accessText.trimmed();
    if (text.isEmpty())
        return isReadOnly(0, accessLevel);
    bool ok = false;
    const int code = text.toInt(&ok);
    return !ok || isReadOnly(code, accessLevel);
}

} // namespace AccessRule
