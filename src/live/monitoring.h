#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class RequestEngine;
class SchemaEditor;
class StatusLine;

// Monitoring: request 1 polls the drive's monitor block; every result is decoded into the
// monitored values of the document, the status line is read after it and, while the
// monitored values are on screen, their tree is refreshed.
class Monitoring : public QObject {
    Q_OBJECT
public:
    // editor may be null (no tree to refresh, unit factors of 1).
    Monitoring(RequestEngine* engine, SchemaEditor* editor, StatusLine* statusLine,
               QObject* parent = nullptr);
    ~Monitoring() override;

    // Whether the page with the monitored values is shown; issuing polls only then.
    void setPageShown(std::function<bool()> shown) { m_pageShown = std::move(shown); }
    // Puts the link's traffic lamps out when monitoring stops.
    void setLampsOff(std::function<void()> lampsOff) { m_lampsOff = std::move(lampsOff); }

    bool isRunning() const { return m_running; }
    // "Запустить мониторинг": refused while a bulk write, a section read or the oscilloscope
    // runs.
    void start();
    // "Остановить мониторинг": polling ends at its next result.
    void stop();
    void toggle() { m_running ? stop() : start(); }

    // Defines the block and starts polling it, unless another transfer is under way or the
    // page is not shown (polling then stops). Also the retry after a failed cycle.
    void issue();
    // The result of request 1.
    void decode();
    // The page changed: a running monitoring that polls nothing starts polling on its page.
    void pageChanged();

    // Registers in the block last defined.
    int blockCount() const { return m_count; }

signals:
    void runningChanged(bool running);
    // A block was decoded into the document.
    void decoded();

private:
    bool transferBusy() const;
    // Whether the monitored values on screen are being refreshed.
    void setValuesLive(bool live);

    QPointer<RequestEngine> m_engine;
    SchemaEditor* m_editor;
    StatusLine* m_statusLine;
    std::function<bool()> m_pageShown;
    std::function<void()> m_lampsOff;
    bool m_running = false;
    int m_start = 0;
    int m_count = 0;
};
