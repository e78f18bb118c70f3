#pragma once

#include <QString>
#include <QStringList>

// The four access levels: 0 basic, 1 user, 2 setup, 3 hidden. The first three are offered by
// the access dialog; the hidden one is reached with its own password under "Наладчик".
namespace AccessLevels {

constexpr int Basic = 0;
constexpr int User = 1;
constexpr int Setup = 2;
constexpr int Hidden = 3;

// Status line text of the level; the basic text for anything out of range.
QString statusText(int level);
// Entries of the dialog's level choice, positions 0..2.
QStringList dialogChoices();
// The English name shown for the hidden level.
QString hiddenLevelName();

} // namespace AccessLevels
