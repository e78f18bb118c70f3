// The Modbus master against the simulated drive answering at wire speed (115200 baud RTU,
// --emulate-baud): how much time the master adds to a transaction beyond what the wire takes,
// and how close polling the 45-register monitor block comes to the wire's limit.
#include "link/modbus/modbus_master.h"
#include "link/modbus/serial_line.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int MonitorStart = 8448; // Zadanie
constexpr int MonitorCount = 45;   // Zadanie .. ROUT_Reg
constexpr int Transactions = 400;
constexpr int PollSeconds = 5;

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

bool startDrive(QProcess* sim, const QString& port) {
    const QString exe = QCoreApplication::applicationDirPath() + "/torvane-drivesim";
    sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim->start(exe, {"--type", "VIC", "--size", "4", "--mode", "rtu", "--baud", "115200",
                     "--emulate-baud", "--pty", port});
    QByteArray out;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && sim->state() != QProcess::NotRunning) {
        sim->waitForReadyRead(100);
        out += sim->readAllStandardOutput();
        if (out.contains("ready"))
            return true;
    }
    std::fprintf(stderr, "the simulator did not start (%s)\n", qPrintable(exe));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString port = dir.filePath("drive");
    QProcess sim;
    if (!startDrive(&sim, port))
        return 1;
    qputenv("TORVANE_PORT1", port.toLocal8Bit());

    ModbusMaster master;
    master.setConnection(1);
    master.setBaudRate(11); // 115200
    master.setProtocolMode(0);
    master.setDataBits(1);
    master.setParity(0);
    master.setStopBits(0);
    master.setTimeout(1000);
    if (!master.openPort()) {
        std::fprintf(stderr, "open failed: %d\n", master.openError());
        return 1;
    }
    const SerialLine& line = master.line();
    const int requestBytes = 8;
    const int answerBytes = 5 + 2 * MonitorCount;
    const double wireMs =
        (line.charsMicros(requestBytes) + line.t35Micros() + line.charsMicros(answerBytes)) /
        1000.0;
    const double cycleMs = wireMs + line.t35Micros() / 1000.0;

    int results = 0;
    int errors = 0;
    QElapsedTimer sinceStart;
    sinceStart.start();
    std::vector<double> resultTimes;
    std::vector<double> sendTimes;
    QObject::connect(&master, &ModbusMaster::requestSent,
                     [&](int) { sendTimes.push_back(sinceStart.nsecsElapsed() / 1e6); });
    QObject::connect(&master, &ModbusMaster::resultOk, [&](int) {
        ++results;
        resultTimes.push_back(sinceStart.nsecsElapsed() / 1e6);
    });
    QObject::connect(&master, &ModbusMaster::resultError, [&](int, int) {
        ++results;
        ++errors;
    });
    master.defineRegisterRead(1, 1, MonitorStart, MonitorCount, 0);

    // 1. Single transactions, each started once the line has been quiet for a while, so that
    //    only the transaction itself is timed.
    std::vector<double> added;
    QElapsedTimer clock;
    for (int i = 0; i < Transactions; ++i) {
        waitMs(4);
        const int before = results;
        clock.start();
        master.sendOnce(1);
        while (results == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        added.push_back(clock.nsecsElapsed() / 1e6 - wireMs);
    }
    std::printf("Modbus master vs torvane-drivesim --emulate-baud, RTU 115200 8N1, read of %d "
                "registers\n",
                MonitorCount);
    std::printf("  wire time of one transaction (request + 3.5 chars + answer): %.3f ms\n", wireMs);
    std::printf("  time added beyond the wire, %d transactions: median %.3f ms, p90 %.3f ms, "
                "max %.3f ms (target: median < 1 ms)\n",
                Transactions, percentile(added, 0.5), percentile(added, 0.9),
                percentile(added, 1.0));

    // 2. Polling as fast as the line allows (period 0).
    const int before = results;
    const int errorsBefore = errors;
    resultTimes.clear();
    sendTimes.clear();
    clock.start();
    master.startPolling(1);
    QDeadlineTimer end(PollSeconds * 1000);
    while (!end.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    master.stopPolling(1);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double rate = (results - before) / seconds;
    const double limit = 1000.0 / cycleMs;
    std::printf("  polling the monitor block: %.1f polls/s; wire limit %.1f polls/s "
                "(%.3f ms a cycle incl. the 3.5-char gap before the next request): %.1f%% of "
                "the limit (target: within 10%%)\n",
                rate, limit, cycleMs, 100.0 * rate / limit);
    // Where a polling cycle goes: from a request to its result (the wire, the drive and the
    // operating system), and from a result to the next request (the master, which must keep
    // the line quiet for 3.5 characters there).
    std::vector<double> cycles;
    std::vector<double> answerLag;
    std::vector<double> turnaround;
    for (size_t i = 1; i < resultTimes.size(); ++i)
        cycles.push_back(resultTimes[i] - resultTimes[i - 1]);
    for (size_t i = 0; i < resultTimes.size() && i < sendTimes.size(); ++i) {
        answerLag.push_back(resultTimes[i] - sendTimes[i] - wireMs);
        if (i + 1 < sendTimes.size())
            turnaround.push_back(sendTimes[i + 1] - resultTimes[i] - line.t35Micros() / 1000.0);
    }
    if (!cycles.empty() && !turnaround.empty()) {
        std::printf("  polling cycle: median %.3f ms (%.1f%% of the limit at the median), p90 "
                    "%.3f ms, max %.3f ms\n",
                    percentile(cycles, 0.5), 100.0 * cycleMs / percentile(cycles, 0.5),
                    percentile(cycles, 0.9), percentile(cycles, 1.0));
        std::printf("    request to result beyond the wire time: median %.3f ms, p90 %.3f ms\n",
                    percentile(answerLag, 0.5), percentile(answerLag, 0.9));
        std::printf("    result to next request beyond the 3.5-char silence (the master's own "
                    "share): median %.3f ms, p90 %.3f ms\n",
                    percentile(turnaround, 0.5), percentile(turnaround, 0.9));
    }
    std::printf("  errors: %d while timing single transactions, %d while polling\n", errorsBefore,
                errors - errorsBefore);
    master.closePort();
    sim.terminate();
    sim.waitForFinished(3000);
    return errors == 0 ? 0 : 1;
}
