#pragma once

#include "live/status_look.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class RequestEngine;

// The drive's twelve status positions: read once (request 5) or every ten seconds in the
// background, decoded into the status panel's look, the "StatusString" value and the
// drive-unblocked and reference-enabled states of the request engine.
class StatusLine : public QObject {
    Q_OBJECT
public:
    static constexpr int BackgroundPeriodMs = 10000;

    explicit StatusLine(RequestEngine* engine, QObject* parent = nullptr);
    ~StatusLine() override;

    // "Строка состояния": one read; nothing when the map has no "Status1".
    bool read();
    const StatusLook& look() const { return m_look; }
    // Whether the look is the drive's state now: false before the first answer, after a
    // failed read and from Disconnect on. The look itself is kept, to be shown as past.
    bool isCurrent() const { return m_current; }
    // Disconnect: no further reads follow.
    void lapse();

    // "Включить фоновый мониторинг статусной строки" / "Выключить ...".
    void setBackground(bool on);
    bool backgroundOn() const { return m_timer.isActive(); }
    int backgroundPeriod() const { return m_timer.interval(); }

    // The result of request 5.
    void decode();

signals:
    void lookChanged();

private:
    void backgroundTick();
    void setCurrent(bool current);

    QPointer<RequestEngine> m_engine;
    StatusLook m_look;
    bool m_current = false;
    QTimer m_timer;
};
