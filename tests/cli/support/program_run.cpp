#include "program_run.h"

#include <QCoreApplication>
#include <QFileInfo>

ProgramRun::ProgramRun() : env(QProcessEnvironment::systemEnvironment()) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/torvane");
    if (QFileInfo(program).isExecutable())
        m_program = program;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

ProgramRun::~ProgramRun() {
    if (m_window.state() != QProcess::NotRunning) {
        m_window.kill();
        m_window.waitForFinished(10000);
    }
}

bool ProgramRun::startWindowCopy() {
    m_window.setProcessEnvironment(env);
    m_window.start(m_program, {});
    return m_window.waitForStarted(10000) && !m_window.waitForFinished(1500);
}

void ProgramRun::withoutDisplay() {
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
}
