#pragma once

#include <QObject>
#include <memory>

class CommissioningProcedures;
class Cyclogram;
class LiveMonitors;
class SchemaWorkspace;

// Monitoring, the status line's background reading, the single-parameter monitor, the
// cyclogram and the procedures of a workspace, for a window. They need a GUI application
// (their actions): a command without a window goes without them. They go first when the
// workspace lets go of its link; the members go in reverse order: the procedures, the
// cyclogram, then the monitors the cyclogram pauses.
class LiveOperations : public QObject {
    Q_OBJECT
public:
    // Makes them once, after the workspace's load() made the link (nothing without a link).
    static void start(SchemaWorkspace* workspace);
    // Those of a workspace, or null when they were not started.
    static LiveOperations* of(const SchemaWorkspace* workspace);
    static LiveMonitors* monitors(const SchemaWorkspace* workspace);
    static Cyclogram* cyclogram(const SchemaWorkspace* workspace);
    static CommissioningProcedures* procedures(const SchemaWorkspace* workspace);

    ~LiveOperations() override;
    LiveOperations(const LiveOperations&) = delete;
    LiveOperations& operator=(const LiveOperations&) = delete;

private:
    explicit LiveOperations(SchemaWorkspace* workspace);

    std::unique_ptr<LiveMonitors> m_monitors;
    std::unique_ptr<Cyclogram> m_cyclogram;
    std::unique_ptr<CommissioningProcedures> m_procedures;
};
