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

    QPointer<RequestEngine> m_engine;
    StatusLook m_look;
    QTimer m_timer;
};
