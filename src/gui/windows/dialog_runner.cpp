#include "dialog_runner.h"

#include <QDialog>

namespace {
DialogRunner::Hook installedHook;
} // namespace

namespace DialogRunner {

int exec(QDialog& dialog) {
    if (installedHook)
        return installedHook(dialog);
    return dialog.exec();
}

void setHook(Hook hook) {
    installedHook = std::move(hook);
}

} // namespace DialogRunner
