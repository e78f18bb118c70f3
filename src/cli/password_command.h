#pragma once

#include <QStringList>

class QTextStream;

// The installation's way to set the access passwords from a shell:
//   torvane --set-password user|setup|hidden    (the new password is read from standard input)
//   torvane --reset-password user|setup|hidden  (back to the delivered default)
namespace PasswordCommand {

// True when the arguments (without the program name) ask for one of the commands above.
bool isPasswordCommand(const QStringList& arguments);
// Runs it; the return value is the process exit code.
int run(const QStringList& arguments, QTextStream& in, QTextStream& out, QTextStream& err);

} // namespace PasswordCommand
