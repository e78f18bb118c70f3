#include "console_progress.h"

#include <QTextStream>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

ConsoleProgress::ConsoleProgress(QTextStream& err, bool terminal)
    : m_err(err), m_terminal(terminal) {}

bool ConsoleProgress::stderrIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void ConsoleProgress::show(const QString& text, int done, int total) {
    if (!m_terminal) {
        if (text != m_lastText && !text.isEmpty())
            m_err << text << Qt::endl;
        m_lastText = text;
        return;
    }
    // Back to the line's start, the old text erased.
    m_err << "\r\x1b[K" << text;
    if (total > 0)
        m_err << QStringLiteral("  %1/%2").arg(done).arg(total);
    m_err.flush();
    m_inPlace = true;
}

void ConsoleProgress::breakLine() {
    if (!m_inPlace)
        return;
    m_err << Qt::endl;
    m_inPlace = false;
}
