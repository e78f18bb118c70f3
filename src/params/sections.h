#pragma once

#include <QString>
#include <QStringList>

// The parameter sections reached from the navigation group "Группы параметров".
namespace Sections {

constexpr int Count = 8;

// Link captions, section 1 first.
QStringList captions();
// Element name of the section's row; empty outside 1..8.
QString rowName(int section);
// Sets 1..4 open to every depth, the others one level.
bool expandsAllLevels(int section);
// The link of section 7 ("Меню наладчика") exists but is not shown.
bool linkHidden(int section);

} // namespace Sections
