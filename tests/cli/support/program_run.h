#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The program built beside the tests, run as a plant's script runs it: a private home and
// runtime folder, and a window copy already running (so no single-instance lock may stand in
// the way of a command).
class ProgramRun {
public:
    ProgramRun();
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Empty when the program is not built beside the tests.
    const QString& program() const { return m_program; }
    // The private home and runtime folder, platform "offscreen"; the tests change it freely.
    QProcessEnvironment env;

    // Starts a window copy; true when it is still running a moment later.
    bool startWindowCopy();
    // Takes the display away: no DISPLAY, no WAYLAND_DISPLAY, and a platform plugin that does
    // not exist, so a command that loaded one would fail.
    void withoutDisplay();

private:
    QString m_program;
    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    QProcess m_window;
};
