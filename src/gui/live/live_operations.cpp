#include "gui/live/live_operations.h"

#include "live/schema_workspace.h"

#include "gui/live/live_monitors.h"
#include "link/drive_link.h"
#include "link/section_transfer.h"
#include "live/cyclogram.h"
#include "live/procedures.h"
#include "params/schema_editor.h"

#include <QAction>
#include <cmath>

namespace {

void attachCyclogram(Cyclogram* cyclogram, DriveLink* link, SectionTransfer* transfer,
                     SchemaEditor* editor, LiveMonitors* monitors) {
    cyclogram->stopWith(link, transfer);
    // A profile may not ask for more than the panel's reference could: the rules' limits,
    // taken back to rad/s.
    cyclogram->setReferenceLimits([editor]() -> std::optional<CyclogramFile::SpeedLimits> {
        const ReferenceState& r = editor->referenceState();
        if (r.maximum <= 0.0 || !(r.factor > 0.0) || !std::isfinite(r.factor))
            return std::nullopt;
        return CyclogramFile::SpeedLimits{r.minimum / r.factor, r.maximum / r.factor};
    });
    // A profile plays without the single-parameter monitor's reads between its steps; when
    // it ends, the monitor and the background status reading take over again.
    ParameterMonitor* monitor = monitors->parameterMonitor();
    StatusLine* statusLine = monitors->statusLine();
    cyclogram->setMonitorPause([monitor] { monitor->stop(); });
    cyclogram->setMonitorResume([monitor, statusLine] {
        statusLine->setBackground(true);
        if (monitor->enableAction()->isChecked())
            monitor->start();
    });
}

} // namespace

void LiveOperations::start(SchemaWorkspace* workspace) {
    if (!workspace->link() || of(workspace))
        return;
    new LiveOperations(workspace);
}

LiveOperations::LiveOperations(SchemaWorkspace* workspace) : QObject(workspace) {
    DriveLink* link = workspace->link();
    SchemaEditor* editor = workspace->editor();
    m_monitors = std::make_unique<LiveMonitors>(link, editor);
    m_cyclogram = std::make_unique<Cyclogram>(link->engine(), &workspace->document());
    attachCyclogram(m_cyclogram.get(), link, workspace->transfer(), editor, m_monitors.get());
    m_procedures = std::make_unique<CommissioningProcedures>(link->engine());
    connect(workspace, &SchemaWorkspace::releasing, this, [this] { delete this; });
}

LiveOperations::~LiveOperations() = default;

LiveOperations* LiveOperations::of(const SchemaWorkspace* workspace) {
    return workspace->findChild<LiveOperations*>(QString(), Qt::FindDirectChildrenOnly);
}

LiveMonitors* LiveOperations::monitors(const SchemaWorkspace* workspace) {
    const LiveOperations* live = of(workspace);
    return live ? live->m_monitors.get() : nullptr;
}
Cyclogram* LiveOperations::cyclogram(const SchemaWorkspace* workspace) {
    const LiveOperations* live = of(workspace);
    return live ? live->m_cyclogram.get() : nullptr;
}
CommissioningProcedures* LiveOperations::procedures(const SchemaWorkspace* workspace) {
    const LiveOperations* live = of(workspace);
    return live ? live->m_procedures.get() : nullptr;
}
