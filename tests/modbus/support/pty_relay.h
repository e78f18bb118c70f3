#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Two pseudo-terminals joined back to back by a relay thread: what one side's device writes,
// the other side's device reads, like a null-modem cable between two serial ports.
class PtyRelay {
public:
    PtyRelay() = default;
    ~PtyRelay();
    PtyRelay(const PtyRelay&) = delete;
    PtyRelay& operator=(const PtyRelay&) = delete;

    bool start(QString* error);
    QString deviceA() const { return m_devices[0]; }
    QString deviceB() const { return m_devices[1]; }

private:
    void run();

    int m_masters[2] = {-1, -1};
    int m_holds[2] = {-1, -1};
    int m_stop[2] = {-1, -1};
    QString m_devices[2];
    std::thread m_thread;
};
