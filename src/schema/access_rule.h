#pragma once

#include <QString>

// Which parameters a user of a given access level may change. Levels: 0 basic, 1 user,
// 2 setup, 3 hidden.
namespace AccessRule {

// Codes from this one up are never editable, whatever the level.
constexpr int NeverEditable = 10000;

// True when a parameter with this access code is read-only at this level: always from 10000
// up; at level 0 above 1; at level 1 above 111; levels 2 and 3 only the 10000 bound.
bool isReadOnly(int accessCode, int accessLevel);
// The same for the code as the `access` attribute holds it; missing or empty reads 0, text
// that is not an integer is read-only (an unknown code is no permission).
bool isReadOnly(const QString& accessText, int accessLevel);

} // namespace AccessRule
