// Monitoring against the simulated drive answering at wire speed (115200 baud RTU,
// --emulate-baud) with a refresh period of 20 ms: monitoring cycles a second beside what a
// compliant master could reach on that wire, and the processor time of one decode of the
// monitor block with the refresh of the monitored values on screen (target: at most 1 ms),
// and of one status-line decode with its panel.
#include "bench_link.h"
#include "bench_support.h"
#include "gui/params/editor_views.h"

#include "core/program_folder.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "gui/live/live_monitors.h"
#include "gui/live/status_panel.h"
#include "gui/params/param_tree.h"
#include "link/connection_settings.h"
#include "link/drive_link.h"
#include "link/request_numbers.h"
#include "live/monitor_decode.h"
#include "modbus/modbus_master.h"
#include "modbus/serial_line.h"
#include "params/schema_editor.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

constexpr int RefreshMs = 20;
constexpr int PollSeconds = 5;
constexpr int DecodeRuns = 2000;

// Wire time of one RTU read transaction of n registers: request, silence, answer, silence.
double transactionMs(const SerialLine& line, int registers) {
    return (line.charsMicros(8) + line.t35Micros() + line.charsMicros(5 + 2 * registers) +
            line.t35Micros()) /
           1000.0;
}

void printMedians(const char* what, const BenchSupport::Figures& f) {
    std::printf("  %s: processor %.3f ms, wall %.3f ms (medians of %zu)\n", what,
                BenchSupport::median(f.cpu), BenchSupport::median(f.wall), f.cpu.size());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString port = dir.filePath("drive");
    QProcess sim;
    if (!BenchLink::startDriveOnPort1(&sim, port,
                                      {"--type", "VIC", "--size", "4", "--mode", "rtu", "--baud",
                                       "115200", "--emulate-baud"}))
        return 1;

    SchemaDocument doc;
    RegisterMap map;
    QString error;
    if (!doc.load(ProgramFolder::sysFile("def_VIC.stp"), &error) ||
        !map.load(ProgramFolder::sysFile("Com_Param_Table.xml"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    doc.setPowerSize(4);
    SchemaEditor editor(&doc, SchemaType::Vic);
    if (!editor.build(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The monitored values on screen, as on the "Режимы" page.
    ParamTree* tree = EditorViews::of(&editor)->tree(TreeKind::Monitor);
    tree->expandAll();
    tree->resize(700, 800);
    tree->show();
    DriveLink link(&map, &doc, SchemaType::Vic);
    link.setParameters(&editor);
    LiveMonitors live(&link, &editor);
    StatusPanel panel;
    panel.show();
    QObject::connect(live.statusLine(), &StatusLine::lookChanged, &panel,
                     [&] { panel.showLook(live.statusLine()->look()); });

    if (!BenchLink::connect(link, 11, 0, RefreshMs)) {
        std::fprintf(stderr, "the drive was not identified\n");
        return 1;
    }

    // 1. Cycles a second.
    int cycles = 0;
    int failures = 0;
    QObject::connect(live.monitoring(), &Monitoring::decoded, [&] { ++cycles; });
    QObject::connect(link.master(), &ModbusMaster::resultError, [&](int, int) { ++failures; });
    live.monitoring()->start();
    BenchSupport::waitFor([&] { return cycles >= 5; }, 3000);
    cycles = 0;
    QElapsedTimer clock;
    clock.start();
    BenchSupport::waitFor([&] { return false; }, PollSeconds * 1000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double achieved = cycles / seconds;
    live.monitoring()->stop();
    BenchSupport::waitFor([&] { return !link.master()->isPolling(Request::Monitoring); }, 2000);

    const SerialLine& line = link.master()->line();
    const double monitorMs = transactionMs(line, live.monitoring()->blockCount());
    const double statusMs = transactionMs(line, StatusRegisterCount);
    const double limit = 1000.0 / std::max<double>(RefreshMs, monitorMs + statusMs);
    std::printf("Monitoring vs torvane-drivesim --emulate-baud, RTU 115200 8N1, refresh period "
                "%d ms, VIC-32 А\n",
                RefreshMs);
    std::printf("  wire time per cycle: monitor block (%d registers) %.3f ms + status line "
                "(%d registers) %.3f ms = %.3f ms\n",
                live.monitoring()->blockCount(), monitorMs, StatusRegisterCount, statusMs,
                monitorMs + statusMs);
    std::printf("  cycles a second: achieved %.1f, compliant master's limit %.1f (%.0f%%), "
                "monitor block alone %.1f; %d failed results\n",
                achieved, limit, 100.0 * achieved / limit,
                1000.0 / std::max<double>(RefreshMs, monitorMs), failures);

    // 2. Processor time of one decode with the refresh on screen, from the last block read.
    QVector<int> registers(live.monitoring()->blockCount());
    for (int i = 0; i < registers.size(); ++i)
        registers[i] = link.master()->registerBuffer(Request::Monitoring, i);
    BenchSupport::Figures decodeFigures;
    BenchSupport::Figures statusFigures;
    BenchSupport::Stopwatch watch;
    std::array<int, StatusRegisterCount> status{};
    for (int run = 0; run < DecodeRuns; ++run) {
        registers[6] = run & 0x7FFF; // "Iss" changes, so the cells do change
        watch.restart();
        MonitorDecode::store(map, doc, SchemaType::Vic, 4, registers);
        editor.refreshMonitorValues();
        watch.stopInto(&decodeFigures);

        status[0] = run % 3;
        status[6] = run % 4;
        watch.restart();
        const StatusLook look =
            StatusDecode::decode(status, SchemaType::Vic, live.statusLine()->look());
        panel.showLook(look);
        watch.stopInto(&statusFigures);
        if (run % 100 == 0)
            QCoreApplication::processEvents();
    }
    printMedians("monitor decode + refresh of the monitored values (target <= 1 ms)",
                 decodeFigures);
    printMedians("status decode + status panel", statusFigures);

    link.disconnectDrive();
    sim.write("quit\n");
    sim.waitForFinished(3000);
    return 0;
}
