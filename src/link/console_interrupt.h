#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// Ctrl+C (SIGINT) and SIGTERM while a command talks to a drive. They must not kill the
// process in the middle of a transaction: while this lives they are only noted and reported
// through interrupted() from the event loop, and the command ends the transfer after the
// request on the line. A second signal is noted the same way.
class ConsoleInterrupt : public QObject {
    Q_OBJECT
public:
    ConsoleInterrupt();
    ~ConsoleInterrupt() override;
    ConsoleInterrupt(const ConsoleInterrupt&) = delete;
    ConsoleInterrupt& operator=(const ConsoleInterrupt&) = delete;

    // Whether a signal came, and which one (0: none).
    bool isInterrupted() const { return m_signal != 0; }
    int signalNumber() const { return m_signal; }
    // The one that lives now, or null.
    static ConsoleInterrupt* current();

signals:
    void interrupted();

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    int m_signal = 0;
};
