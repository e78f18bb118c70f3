#pragma once

#include <QString>

class QTextStream;

// The progress of a transfer on stderr. On a terminal one line changes in place; otherwise
// (a log, cron's mail) each new section is one line and the step counts are left out.
class ConsoleProgress {
public:
    ConsoleProgress(QTextStream& err, bool terminal);

    void show(const QString& text, int done, int total);
    // Ends a line changed in place, so that the next message starts on a line of its own.
    void breakLine();

    // Whether stderr of this process is a terminal.
    static bool stderrIsTerminal();

private:
    QTextStream& m_err;
    bool m_terminal;
    bool m_inPlace = false;
    QString m_lastText;
};
