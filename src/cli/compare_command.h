#pragma once

#include <QStringList>

class QTextStream;

// Scripted checks without a window:
//   torvane --compare [--json] A.xml B.xml
// prints one line per parameter that differs (name, caption, unit, value in A, value in B,
// separated by tabs, values as A's parameter tree shows them; with --json one object a line)
// and exits 0 when the schemas are equal, 1 when they differ and 2 when a file cannot be
// compared (the reason on stderr). Only regular files up to a schema's size are read.
namespace CompareCommand {

enum ExitCode { Equal = 0, Different = 1, BadInput = 2 };

// True when the arguments (without the program name) ask for the compare.
bool isCompareCommand(const QStringList& arguments);
// Runs it; needs a QApplication (the trees are built as a window builds them, never shown).
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

QString usageText();

} // namespace CompareCommand
