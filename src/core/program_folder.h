#pragma once

#include <QString>

// The program folder is the folder of the executable. Run from the build tree (or any folder
// laid out like it) the system files live in its SysFiles/ and user schemas in its DataFiles/.
// Installed (the executable in <prefix>/bin, no SysFiles/ beside it) the system files live in
// <prefix>/share/torvane/SysFiles, which the program only reads, and user schemas in the user's
// documents folder, Torvane/ there.
namespace ProgramFolder {

enum class Layout { ProgramFolder, Installed };

// The program folder with a trailing separator.
QString path();
// Overrides the program folder (tests and tools that run from elsewhere); empty restores it.
void setOverride(const QString& folder);

// The program folder's own SysFiles/ wins, so the build tree works as it always did.
Layout layout();

// The folder of the system files, with a trailing separator.
QString sysFolder();
QString sysFile(const QString& fileName);
// The folder of user schemas, with a trailing separator; installed, it is made when asked for.
QString dataFolder();
QString dataFile(const QString& fileName);
// Where an installation keeps what belongs to it rather than to a user (the access passwords):
// the program folder, or installed <prefix>/etc/torvane (/etc/torvane for the prefix /usr).
QString installationFolder();

} // namespace ProgramFolder
