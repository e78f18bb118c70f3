#pragma once

#include "core/schema_types.h"
#include "gui/windows/file_dialogs.h"
#include "message_recorder.h"
#include "support/test_program_folder.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class DriveSimProcess;
class MainWindow;
class SchemaWindow;

// File choosers that answer from queues and remember what they were asked.
class FakeFileDialogs : public FileDialogs {
public:
    FakeFileDialogs() { FileDialogs::install(this); }
    ~FakeFileDialogs() override { FileDialogs::install(nullptr); }

    QString openFile(QWidget*, const Request& request) override {
        openRequests.append(request);
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFile(QWidget*, const Request& request) override {
        saveRequests.append(request);
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }

    QStringList openAnswers;
    QStringList saveAnswers;
    QList<Request> openRequests;
    QList<Request> saveRequests;
};

// Base of the application tests: isolated folder and settings, recorded messages, fake file
// choosers, and dialogs driven by the test instead of shown modally.
class AppTest : public ::testing::Test {
protected:
    AppTest();
    ~AppTest() override;

    // The main window, shown (its settings restored as at program start).
    std::unique_ptr<MainWindow> makeMainWindow();

    // A session with the simulated drive begins as a person begins it; the steps need the
    // delivered system files (folder.useDeliveredSysFiles()). Each step that fails says why
    // as a test failure.
    // "Создать схему" through its dialog: a schema of that name, creatable type and power size
    // (one-based); null when no window was made.
    SchemaWindow* newSchemaThroughDialog(MainWindow& main, SchemaType type, int powerSize,
                                         const QString& name = QStringLiteral("Привод"));
    // The drive started behind "Port 1" unless it runs, and the active schema window
    // connected to it by "Соединиться с ПЧ" in the connection dialog, in the drive's framing
    // and speed; true once the main window shows ONLINE.
    bool connectThroughDialog(MainWindow& main, DriveSimProcess& drive);
    // Both: a new schema of the drive's type and size, connected to it and ONLINE; null
    // otherwise.
    SchemaWindow* onlineNewSchema(MainWindow& main, DriveSimProcess& drive);

    // Every dialog of type D that the program runs is handed to the handler, which fills it
    // and returns the dialog's result. Other dialogs are rejected.
    template <class D> void onDialog(std::function<int(D&)> handler);
    void acceptNextDialogs();
    void clearDialogHook();
    int dialogsRun() const { return m_dialogsRun; }

    TestProgramFolder folder;
    MessageRecorder recorder;
    FakeFileDialogs files;

private:
    void installHook(const std::function<int(QDialog&)>& hook);
    int m_dialogsRun = 0;
};

template <class D> void AppTest::onDialog(std::function<int(D&)> handler) {
    installHook([handler](QDialog& dialog) {
        if (D* typed = qobject_cast<D*>(&dialog))
            return handler(*typed);
        ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
        return int(QDialog::Rejected);
    });
}
