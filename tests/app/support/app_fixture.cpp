#include "app_fixture.h"

#include "core/process_flags.h"
#include "gui/windows/dialog_runner.h"
#include "gui/windows/main_window.h"

AppTest::AppTest() {
    ProcessFlags::setImmediateWrite(true);
    ProcessFlags::setCompatibility(false);
}

AppTest::~AppTest() {
    clearDialogHook();
}

std::unique_ptr<MainWindow> AppTest::makeMainWindow() {
    auto form = std::make_unique<MainWindow>();
    form->show();
    return form;
}

void AppTest::installHook(const std::function<int(QDialog&)>& hook) {
    DialogRunner::setHook([this, hook](QDialog& dialog) {
        ++m_dialogsRun;
        return hook(dialog);
    });
}

void AppTest::acceptNextDialogs() {
    installHook([](QDialog& dialog) {
        dialog.accept();
        return int(QDialog::Accepted);
    });
}

void AppTest::clearDialogHook() {
    DialogRunner::setHook({});
}
