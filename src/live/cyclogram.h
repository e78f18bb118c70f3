#pragma once

#include "live/cyclogram_file.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class DriveLink;
class RequestEngine;
class SectionTransfer;
class SchemaDocument;

// Plays a reference profile: every row stores its speed as "Step0Nr" (rad/s) and writes it,
// then waits the row's time before the row it names next. A next row of 0 ends the play.
// Stop writes reference 0 and hands the link back to monitoring. A stop with no profile playing
// (Disconnect, a bulk transfer) still writes 0 while the drive may be running on the panel:
// ENABLE on, or a reference other than 0 given by hand.
//
// The profile may be faster than the line: a step that falls due while the previous step's
// write still waits for the line replaces it, so at most one reference waits and the time
// line keeps its schedule. The 0 of a stop goes ahead of everything queued.
class Cyclogram : public QObject {
    Q_OBJECT
public:
    Cyclogram(RequestEngine* engine, SchemaDocument* document, QObject* parent = nullptr);
    ~Cyclogram() override;

    // The profile file; by default the delivered one of the program folder.
    void setFilePath(const QString& path) { m_path = path; }
    QString filePath() const { return m_path; }

    // Monitoring pieces owned elsewhere: the single-parameter monitor pauses while a profile
    // plays; at the end background status monitoring goes on again and the monitor restarts
    // if its updates are switched on.
    void setMonitorPause(std::function<void()> pause) { m_pauseMonitor = std::move(pause); }
    void setMonitorResume(std::function<void()> resume) { m_resumeMonitor = std::move(resume); }

    // The reference limits in rad/s, as the reference rules leave them; a profile asking for a
    // speed outside them is refused when it is started. Nothing (the default) checks none.
    using Limits = std::function<std::optional<CyclogramFile::SpeedLimits>()>;
    void setReferenceLimits(Limits limits) { m_limits = std::move(limits); }

    // The play stops when the link begins to disconnect and when a bulk transfer starts.
    void stopWith(DriveLink* link, SectionTransfer* transfer);

    // "Старт": false (after the message) when the file cannot be played; the drive then gets
    // reference 0 in case it was running.
    bool start();
    // "Стоп"; also at Disconnect and when a bulk transfer starts. With no profile playing it
    // writes 0 only when owesZero().
    void stop();
    // The user gave the drive this reference by hand (rad/s, as stored in "Step0Nr").
    void referenceGiven(double radS) { m_referenceGiven = radS != 0.0; }
    // A stop puts 0 on the line: a profile plays, ENABLE is on, or the last reference given by
    // hand was not 0.
    bool owesZero() const;
    bool isRunning() const { return m_step != 0; }
    // 1-based row played next; 0 when stopped.
    int currentStep() const { return m_step; }
    // 1-based row whose speed the drive has now; 0 before the first row and when stopped.
    int playingRow() const { return m_playing; }
    // How long the playing row has yet to run, in ms (0 when no row plays).
    int rowTimeLeftMs() const;
    const CyclogramTable& table() const { return m_table; }

    // Rows hold the speed in "об/мин"; the drive takes rad/s.
    static constexpr double RpmPerRadS = 30.0 / 3.14159265358979323846;
    // The first row is played this long after "Старт".
    static constexpr int FirstStepDelayMs = 100;

signals:
    void runningChanged(bool running);
    // A new reference was stored as "Step0Nr" in the document (a step, or 0 at the end); the
    // control panel shows it.
    void referenceStored();

private:
    void tick();
    void halt();
    // 0 stored and written ahead of everything waiting.
    void sendZero();

    RequestEngine* m_engine;
    SchemaDocument* m_doc;
    QString m_path;
    CyclogramTable m_table;
    QTimer m_timer;
    // Steps are due at fixed times from the start, so that the time a tick takes does not
    // add up over a long profile.
    QElapsedTimer m_clock;
    qint64 m_dueMs = 0;
    int m_step = 0;
    int m_playing = 0;
    bool m_referenceGiven = false;
    Limits m_limits;
    std::function<void()> m_pauseMonitor;
    std::function<void()> m_resumeMonitor;
};
