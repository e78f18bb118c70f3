#pragma once

#include <QString>

// The program with the windows, torvane-gui. The command-line program starts it when it is
// given no command, so that a command never loads Qt's GUI.
namespace WindowProgram {

// Beside this program (the build tree, a program folder) or, installed, in ../libexec.
// Needs the application object. Empty when neither exists.
QString path();

// Runs the window program with this program's arguments in place of this process; returns
// only when that failed, with the message already printed, or on Windows with its exit code.
int run(int argc, char** argv);

} // namespace WindowProgram
