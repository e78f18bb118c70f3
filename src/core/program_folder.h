#pragma once

#include <QString>

// The program folder is the folder of the executable; system files live in its SysFiles/ and
// user schemas in its DataFiles/.
namespace ProgramFolder {

// The program folder with a trailing separator.
QString path();
// Overrides the program folder (tests and tools that run from elsewhere); empty restores it.
void setOverride(const QString& folder);

QString sysFile(const QString& fileName);
QString dataFolder();
QString dataFile(const QString& fileName);

} // namespace ProgramFolder
