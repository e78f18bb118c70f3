// The live operations of a workspace, which need a GUI application.
#include "live/schema_workspace.h"

#include "link/drive_link.h"
#include "link/section_transfer.h"
#include "live/cyclogram.h"
#include "live/live_monitors.h"
#include "live/procedures.h"
#include "schema/schema_editor.h"

#include <QAction>
#include <cmath>

void SchemaWorkspace::startLiveOperations() {
    if (!m_link || m_live)
        return;
    m_live = std::make_unique<LiveMonitors>(m_link.get(), m_editor.get());
    attachCyclogram();
    m_procedures = std::make_unique<CommissioningProcedures>(m_link->engine());
}

void SchemaWorkspace::attachCyclogram() {
    m_cyclogram = std::make_unique<Cyclogram>(m_link->engine(), &m_doc);
    m_cyclogram->stopWith(m_link.get(), m_transfer.get());
    // A profile may not ask for more than the panel's reference could: the rules' limits,
    // taken back to rad/s.
    SchemaEditor* editor = m_editor.get();
    m_cyclogram->setReferenceLimits([editor]() -> std::optional<CyclogramFile::SpeedLimits> {
        const ReferenceState& r = editor->referenceState();
        if (r.maximum <= 0.0 || !(r.factor > 0.0) || !std::isfinite(r.factor))
            return std::nullopt;
        return CyclogramFile::SpeedLimits{r.minimum / r.factor, r.maximum / r.factor};
    });
    // A profile plays without the single-parameter monitor's reads between its steps; when
    // it ends, the monitor and the background status reading take over again.
    ParameterMonitor* monitor = m_live->parameterMonitor();
    StatusLine* statusLine = m_live->statusLine();
    m_cyclogram->setMonitorPause([monitor] { monitor->stop(); });
    m_cyclogram->setMonitorResume([monitor, statusLine] {
        statusLine->setBackground(true);
        if (monitor->enableAction()->isChecked())
            monitor->start();
    });
}
