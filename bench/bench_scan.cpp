// "Поиск ПЧ на линии" over the whole address range, 1..247 at 115200 baud RTU 8N1, against
// torvane-drivesim answering at wire speed (--emulate-baud). An address where nobody answers
// costs the request on the wire and the time-out, so the scan is set against
// 247 x (request wire time + time-out); the answers of the drives found add their own wire time.
#include "bench_link.h"
#include "link/line_scanner.h"
#include "modbus/port_map.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Baud = 115200;
constexpr int BitsPerChar = 10;         // 8 data bits, no parity, one stop bit
constexpr int RequestBytes = 8;         // read holding registers: slave, function, 2+2, CRC
constexpr int AnswerBytes = 5 + 2 * 7;  // slave, function, count, 7 registers, CRC
constexpr double Silence = 0.00175;     // the RTU frame end above 19200 baud
constexpr int TimeoutsMs[] = {100, 30}; // the dialog's default, and a short one

struct Case {
    const char* what;
    QStringList simulator; // options of torvane-drivesim
    int drives;            // how many answer in 1..247
};

// A line with nobody on it is a drive that never answers: the line is there, the addresses
// are silent.
const Case cases[] = {
    {"no drive", {"--silent"}, 0},
    {"one drive at 100", {"--address", "100"}, 1},
    {"two drives (1 and 7)", {"--drives", "1:VIC:4,7:SIO:2"}, 2},
};

double seconds(double wireChars) {
    return wireChars * BitsPerChar / Baud;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("Line scan of addresses 1..247, %d baud RTU 8N1, against torvane-drivesim "
                "--emulate-baud\n(expected: 247 x (request wire time + time-out), plus the "
                "answers of the drives found)\n",
                Baud);
    QTemporaryDir dir;
    const QString port = dir.filePath("line");
    qputenv(PortMap::environmentVariable(1).toLocal8Bit(), port.toLocal8Bit());
    for (const Case& c : cases) {
        QProcess sim;
        if (!BenchSupport::startDrive(&sim, port,
                                      c.simulator + QStringList{"--mode", "rtu", "--baud",
                                                                QString::number(Baud),
                                                                "--emulate-baud"}))
            return 1;
        for (const int timeoutMs : TimeoutsMs) {
            const ConnectionSettings line = BenchLink::port1(11); // 115200
            LineScanner::Range range;
            range.from = 1;
            range.to = 247;
            range.timeoutMs = timeoutMs;
            range.tries = 1;
            LineScanner scanner;
            bool over = false;
            QString failure;
            QObject::connect(&scanner, &LineScanner::finished,
                             [&](LineScanner::End end, const QString& message) {
                                 over = true;
                                 if (end != LineScanner::End::Done)
                                     failure =
                                         message.isEmpty() ? QStringLiteral("aborted") : message;
                             });
            QElapsedTimer timer;
            timer.start();
            scanner.start(line, range);
            BenchSupport::waitFor([&] { return over; }, 247 * (timeoutMs + 1000));
            const double took = timer.nsecsElapsed() / 1e9;
            if (!over || !failure.isEmpty()) {
                std::printf("%s: the scan failed (%s)\n", c.what, qPrintable(failure));
                return 1;
            }
            const int addresses = range.to - range.from + 1;
            const double request = seconds(RequestBytes);
            const double timeout = timeoutMs / 1000.0;
            const double bound = addresses * (request + timeout);
            // A drive found answers instead of letting the time-out run out.
            const double expected = bound + c.drives * (seconds(AnswerBytes) + Silence - timeout);
            const double overhead = (took - expected) / addresses;
            std::printf("%-17s time-out %3d ms: %6.3f s, found %d | 247 x (%.2f ms + %d ms) = "
                        "%6.3f s, ratio %.3f | with the answers %6.3f s, ratio %.3f | beyond "
                        "the wire and the time-out %.2f ms an address\n",
                        c.what, timeoutMs, took, int(scanner.found().size()), request * 1000,
                        timeoutMs, bound, took / bound, expected, took / expected, overhead * 1000);
            if (scanner.found().size() != c.drives)
                std::printf("  expected %d drive(s)\n", c.drives);
        }
        sim.kill();
        sim.waitForFinished(3000);
    }
    return 0;
}
