#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QAction;
class QActionGroup;
class RequestEngine;
class SchemaEditor;
class StatusLine;

// The single-parameter monitor of the parameter tree: re-reads the focused parameter once or
// every 1, 2 or 5 seconds. Its switch and period are items of the tree's context menu.
class ParameterMonitor : public QObject {
    Q_OBJECT
public:
    enum class Period { Once, OneSecond, TwoSeconds, FiveSeconds };

    ParameterMonitor(RequestEngine* engine, SchemaEditor* editor, StatusLine* statusLine,
                     QObject* parent = nullptr);

    // Whether the parameter tree's page is shown; the timer reads only then.
    void setPageShown(std::function<bool()> shown) { m_pageShown = std::move(shown); }

    // "Включить обновление" and the period items, in menu order (with a separator).
    QList<QAction*> menuActions() const;
    QAction* enableAction() const { return m_enable; }
    Period period() const;
    void setPeriod(Period period);
    // The timer's period for a choice; 0 for "Один раз".
    static int periodMs(Period period);

    // Reads the focused row (unless it has child rows) and, unless "Один раз" is chosen,
    // starts the timer.
    void start();
    // Stops the timer; background status monitoring takes over.
    void stop();
    bool timerRunning() const { return m_timer.isActive(); }

    // The window is shown: "Включить обновление" starts cleared.
    void windowShown();
    // The parameter tree's focus moved; the page changed.
    void focusChanged();
    void pageChanged();

private:
    void tick();
    void enableToggled(bool on);
    QString focusedName() const;

    RequestEngine* m_engine;
    SchemaEditor* m_editor;
    StatusLine* m_statusLine;
    std::function<bool()> m_pageShown;
    QAction* m_enable;
    QAction* m_separator;
    QActionGroup* m_periods;
    bool m_enabled = false;
    QTimer m_timer;
};
