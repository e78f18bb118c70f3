#pragma once

#include <functional>

class QDialog;

// Every modal dialog of the application layer is run through here, so that a test can drive
// the dialog (fill it, press its buttons) instead of facing a modal window.
namespace DialogRunner {

using Hook = std::function<int(QDialog& dialog)>;

// Runs the dialog modally, or hands it to the installed hook; returns the dialog's result.
int exec(QDialog& dialog);
// Installs a hook (tests); an empty hook restores the modal run.
void setHook(Hook hook);

} // namespace DialogRunner
