// The live operations of a workspace, which need a GUI application.
#include "live/schema_workspace.h"

#include "link/drive_link.h"
#include "link/section_transfer.h"
#include "live/cyclogram.h"
#include "gui/live/live_monitors.h"
#include "live/procedures.h"
#include "params/schema_editor.h"

#include <QAction>
#include <cmath>

// What startLiveOperations makes; the members go in reverse order: the procedures, the
// cyclogram, then the monitors the cyclogram pauses.
class LiveOperations : public QObject {
public:
    std::unique_ptr<LiveMonitors> monitors;
    std::unique_ptr<Cyclogram> cyclogram;
    std::unique_ptr<CommissioningProcedures> procedures;
};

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

void SchemaWorkspace::startLiveOperations() {
    if (!m_link || m_liveOperations)
        return;
    auto* live = new LiveOperations;
    live->monitors = std::make_unique<LiveMonitors>(m_link.get(), m_editor.get());
    live->cyclogram = std::make_unique<Cyclogram>(m_link->engine(), &m_doc);
    attachCyclogram(live->cyclogram.get(), m_link.get(), m_transfer.get(), m_editor.get(),
                    live->monitors.get());
    live->procedures = std::make_unique<CommissioningProcedures>(m_link->engine());
    m_liveOperations = live;
}

LiveMonitors* SchemaWorkspace::liveMonitors() const {
    const auto* live = static_cast<const LiveOperations*>(m_liveOperations);
    return live ? live->monitors.get() : nullptr;
}
Cyclogram* SchemaWorkspace::cyclogram() const {
    const auto* live = static_cast<const LiveOperations*>(m_liveOperations);
    return live ? live->cyclogram.get() : nullptr;
}
CommissioningProcedures* SchemaWorkspace::procedures() const {
    const auto* live = static_cast<const LiveOperations*>(m_liveOperations);
    return live ? live->procedures.get() : nullptr;
}
