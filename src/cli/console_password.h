#pragma once

#include "core/access_level.h"

#include <QString>

class QTextStream;

// The access password of a command that writes the drive: from the environment variable
// TORVANE_PASSWORD (scripts), else asked on the terminal without echo. Never an argument: the
// process list shows those to every user.
namespace ConsolePassword {

// False with *error when there is neither the variable nor a terminal to ask on.
bool read(QTextStream& err, QString* password, QString* error);
// The level the password opens, the highest first; Basic when it is none of them.
AccessLevel levelOf(const QString& password);

} // namespace ConsolePassword
