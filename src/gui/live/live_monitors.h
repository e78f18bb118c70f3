#pragma once

#include "gui/live/parameter_monitor.h"
#include "live/monitoring.h"
#include "live/status_line.h"

#include <QObject>

class DriveLink;
class SchemaEditor;

// The live views of one link: monitoring, the status line with its background reading and
// the single-parameter monitor, started at identification and stopped at Disconnect.
class LiveMonitors : public QObject {
    Q_OBJECT
public:
    // editor may be null.
    LiveMonitors(DriveLink* link, SchemaEditor* editor, QObject* parent = nullptr);

    StatusLine* statusLine() { return &m_statusLine; }
    Monitoring* monitoring() { return &m_monitoring; }
    ParameterMonitor* parameterMonitor() { return &m_parameterMonitor; }

    // Which page is shown: the monitored values' or the parameter tree's.
    void setPages(std::function<bool()> monitorShown, std::function<bool()> parametersShown);
    // The shown page changed.
    void pageChanged();

private:
    void identified();
    void aboutToDisconnect();

    DriveLink* m_link;
    StatusLine m_statusLine;
    Monitoring m_monitoring;
    ParameterMonitor m_parameterMonitor;
};
