#pragma once

#include "core/access_level.h"

#include <QString>
#include <optional>

// Which parameters a user of a given access level may change.
namespace AccessRule {

// Codes from this one up are never editable, whatever the level.
constexpr int NeverEditable = 10000;

// True when a parameter with this access code is read-only at this level: always from 10000
// up; at the basic level above 1; at the user level above 111; setup and hidden only the
// 10000 bound.
bool isReadOnly(int accessCode, AccessLevel level);
// The same for the code as the `access` attribute holds it; missing or empty reads 0, text
// that is not an integer is read-only (an unknown code is no permission).
bool isReadOnly(const QString& accessText, AccessLevel level);
// The lowest level that may change a parameter with this `access` attribute; none when no
// level may.
std::optional<AccessLevel> editingLevel(const QString& accessText);

} // namespace AccessRule
