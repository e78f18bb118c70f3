// Two schema windows on one line: two masters polling the 45-register monitor block of their
// own drive (a VIC-32 at address 1, an SIO at address 7, both behind one simulated line at
// 115200 baud RTU answering at wire speed, --emulate-baud) as fast as the line allows. The
// line carries one transaction at a time, so the two together can come no closer than the wire's
// limit for one; printed are each master's polls a second, their sum against that limit, and
// how evenly the line was shared.
#include "bench_link.h"
#include "modbus/modbus_master.h"
#include "modbus/serial_line.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const QStringList driveOptions = {"--drives", "1:VIC:4,7:SIO:2", "--mode",        "rtu",
                                  "--baud",   "115200",          "--emulate-baud"};

constexpr int MonitorStart = 8448; // Zadanie
constexpr int MonitorCount = 45;   // Zadanie .. ROUT_Reg
constexpr int PollSeconds = 5;

struct Counts {
    int ok = 0;
    int errors = 0;
};

// Polls for PollSeconds with the given masters (each its own slave); their counts.
double pollFor(const std::vector<ModbusMaster*>& masters, std::vector<Counts>* counts) {
    counts->assign(masters.size(), Counts());
    std::vector<QMetaObject::Connection> connections;
    for (size_t i = 0; i < masters.size(); ++i) {
        connections.push_back(QObject::connect(masters[i], &ModbusMaster::resultOk,
                                               [counts, i](int) { ++(*counts)[i].ok; }));
        connections.push_back(QObject::connect(masters[i], &ModbusMaster::resultError,
                                               [counts, i](int, int) { ++(*counts)[i].errors; }));
    }
    QElapsedTimer clock;
    clock.start();
    for (ModbusMaster* m : masters)
        m->startPolling(1);
    QDeadlineTimer end(qint64(PollSeconds) * 1000);
    while (!end.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (ModbusMaster* m : masters)
        m->stopPolling(1);
    const double seconds = clock.nsecsElapsed() / 1e9;
    BenchSupport::waitFor(
        [&] {
            return std::all_of(masters.begin(), masters.end(),
                               [](ModbusMaster* m) { return m->pendingCount() == 0; });
        },
        3000);
    for (const auto& c : connections)
        QObject::disconnect(c);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString port = dir.filePath("line");
    QProcess sim;
    if (!BenchLink::startDriveOnPort1(&sim, port, driveOptions))
        return 1;

    ModbusMaster first;
    ModbusMaster second;
    const ConnectionSettings settings = BenchLink::port1(11); // 115200
    settings.applyTo(&first);
    settings.applyTo(&second);
    if (!first.openPort() || !second.openPort()) {
        std::fprintf(stderr, "open failed: %d, %d\n", first.openError(), second.openError());
        return 1;
    }
    first.defineRegisterRead(1, 1, MonitorStart, MonitorCount, 0);
    second.defineRegisterRead(1, 7, MonitorStart, MonitorCount, 0);

    const SerialLine& line = first.line();
    const int requestBytes = 8;
    const int answerBytes = 5 + 2 * MonitorCount;
    // A cycle: request, 3.5 characters, answer, 3.5 characters before the next request.
    const double cycleMs =
        (line.charsMicros(requestBytes) + 2 * line.t35Micros() + line.charsMicros(answerBytes)) /
        1000.0;
    const double limit = 1000.0 / cycleMs;

    std::printf("Two masters on one line, torvane-drivesim --drives 1:VIC:4,7:SIO:2 "
                "--emulate-baud, RTU 115200 8N1, each polling %d registers of its drive for "
                "%d s\n",
                MonitorCount, PollSeconds);
    std::printf("  wire limit of the line: %.1f transactions/s (%.3f ms a cycle incl. the "
                "3.5-char gaps)\n",
                limit, cycleMs);

    std::vector<Counts> alone;
    const double aloneSeconds = pollFor({&first}, &alone);
    const double aloneRate = alone[0].ok / aloneSeconds;
    std::printf("  one master alone:   %.1f polls/s, %.1f%% of the limit\n", aloneRate,
                100.0 * aloneRate / limit);

    std::vector<Counts> both;
    const double seconds = pollFor({&first, &second}, &both);
    const double rateFirst = both[0].ok / seconds;
    const double rateSecond = both[1].ok / seconds;
    const double total = rateFirst + rateSecond;
    std::printf("  both at once:       address 1 %.1f polls/s, address 7 %.1f polls/s\n", rateFirst,
                rateSecond);
    std::printf("    together %.1f transactions/s, %.1f%% of the limit (target: within 10%%, as "
                "for one master)\n",
                total, 100.0 * total / limit);
    std::printf("    share of the line, address 1 : address 7 = %.3f (fair: 1.000)\n",
                rateSecond > 0 ? rateFirst / rateSecond : 0.0);
    const int errors = alone[0].errors + both[0].errors + both[1].errors;
    std::printf("  errors: %d\n", errors);

    first.closePort();
    second.closePort();
    sim.terminate();
    sim.waitForFinished(3000);
    return errors == 0 ? 0 : 1;
}
