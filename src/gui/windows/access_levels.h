#pragma once

#include "core/access_level.h"

#include <QString>
#include <QStringList>

// The texts of the access levels. The first three levels are offered by the access dialog; the
// hidden one is reached with its own password under "Наладчик".
namespace AccessLevels {

// Status line text of the level.
QString statusText(AccessLevel level);
// Entries of the dialog's level choice, positions 0..2.
QStringList dialogChoices();
// The English name shown for the hidden level.
QString hiddenLevelName();

} // namespace AccessLevels
