#pragma once

#include "link/connection_settings.h"
#include "link/drive_probe.h"

#include <QObject>
#include <QString>
#include <QVector>

class ModbusMaster;

// Asks every address of a range on one line for the drive's identification, one address after
// another on a master of its own, driven by the event loop: nothing blocks and nothing waits in
// a nested loop, so a window stays responsive and can abort at any moment.
class LineScanner : public QObject {
    Q_OBJECT
public:
    enum class End { Done, Aborted, PortFailed };
    Q_ENUM(End)

    struct Range {
        int from = 1;
        int to = 32;
        int timeoutMs = 100; // per request; the line's own time-out is for a known drive
        int tries = 1;       // per address
    };

    // A device that answered the identification.
    struct Found {
        int address = 0;
        DriveProbe::Identity identity;
        // Why no template fits it; empty for a drive a schema can be made for.
        QString problem;
        bool isKnown() const { return problem.isEmpty(); }
    };

    explicit LineScanner(QObject* parent = nullptr);
    ~LineScanner() override;

    // Opens the line and starts with the first address; false (and nothing started) while a
    // scan runs. A line that cannot be opened ends the scan through finished().
    bool start(const ConnectionSettings& line, const Range& range);
    // Stops at once: the line is closed, later answers are ignored; finished(Aborted) is
    // emitted before it returns. Nothing happens when no scan runs.
    void abort();

    bool isRunning() const { return m_running; }
    const QVector<Found>& found() const { return m_found; }
    const Range& range() const { return m_range; }

signals:
    // The address now being asked.
    void addressReached(int address);
    void driveFound(const LineScanner::Found& found);
    // The scan is over; message says why the line failed (End::PortFailed only).
    void finished(LineScanner::End end, const QString& message);

private:
    void ask();
    void answered(int handle);
    void failed(int handle, int error);
    void next();
    void finish(End end, const QString& message = {});

    ModbusMaster* m_master = nullptr;
    Range m_range;
    int m_register = -1;
    int m_address = 0;
    int m_attempt = 0;
    quint64 m_sendId = 0;
    bool m_running = false;
    QVector<Found> m_found;
};
