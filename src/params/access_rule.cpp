#include "params/access_rule.h"

namespace AccessRule {

namespace {
// Highest access code each level may still edit; levels from 2 up are bound only by
// NeverEditable.
struct LevelBound {
    AccessLevel level;
    int highestEditable;
};
constexpr LevelBound levelBounds[] = {{AccessLevel::Basic, 1}, {AccessLevel::User, 111}};
} // namespace

bool isReadOnly(int accessCode, AccessLevel level) {
    if (accessCode >= NeverEditable)
        return true;
    for (const LevelBound& bound : levelBounds) {
        if (bound.level == level)
            return accessCode > bound.highestEditable;
    }
    return false;
}

bool isReadOnly(const QString& accessText, AccessLevel accessLevel) {
    const QString text = accessText.trimmed();
    if (text.isEmpty())
        return isReadOnly(0, accessLevel);
    bool ok = false;
    const int code = text.toInt(&ok);
    return !ok || isReadOnly(code, accessLevel);
}

std::optional<AccessLevel> editingLevel(const QString& accessText) {
    for (AccessLevel level :
         {AccessLevel::Basic, AccessLevel::User, AccessLevel::Setup, AccessLevel::Hidden}) {
        if (!isReadOnly(accessText, level))
            return level;
    }
    return std::nullopt;
}

} // namespace AccessRule
