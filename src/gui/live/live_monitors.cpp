#include "live_monitors.h"
#include "gui/params/editor_views.h"

#include "gui/params/param_tree.h"
#include "link/drive_link.h"
#include "params/schema_editor.h"

LiveMonitors::LiveMonitors(DriveLink* link, SchemaEditor* editor, QObject* parent)
    : QObject(parent), m_link(link), m_statusLine(link->engine()),
      m_monitoring(link->engine(), editor, &m_statusLine),
      m_parameterMonitor(link->engine(), editor, &m_statusLine) {
    m_monitoring.setLampsOff([link] { link->lampsOff(); });
    connect(link, &DriveLink::identified, this, &LiveMonitors::identified);
    if (editor) {
        // The identification has just read the drive's software release.
        connect(link, &DriveLink::identified, editor,
                [editor] { editor->takeMonitorValue(QStringLiteral("HardRelease")); });
    }
    connect(link, &DriveLink::aboutToDisconnect, this, &LiveMonitors::aboutToDisconnect);
    if (editor) {
        // The monitor's items make up the parameter tree's context menu.
        ParamTree* tree = EditorViews::of(editor)->tree(TreeKind::Main);
        tree->setContextMenuPolicy(Qt::ActionsContextMenu);
        tree->addActions(m_parameterMonitor.menuActions());
        connect(tree, &ParamTree::focusedRowChanged, &m_parameterMonitor,
                &ParameterMonitor::focusChanged);
    }
}

void LiveMonitors::setPages(std::function<bool()> monitorShown,
                            std::function<bool()> parametersShown) {
    m_monitoring.setPageShown(std::move(monitorShown));
    m_parameterMonitor.setPageShown(std::move(parametersShown));
}

void LiveMonitors::pageChanged() {
    m_monitoring.pageChanged();
    m_parameterMonitor.pageChanged();
}

void LiveMonitors::identified() {
    m_statusLine.read();
    m_statusLine.setBackground(true);
}

void LiveMonitors::aboutToDisconnect() {
    if (m_monitoring.isRunning())
        m_monitoring.stop();
    m_parameterMonitor.stop();
    m_statusLine.lapse();
}
