// The Modbus master against the simulated drive answering at wire speed (115200 baud RTU,
// --emulate-baud): how much time the master adds to a transaction beyond what the wire takes,
// on a clean line and on a line whose answers come in 16-byte pieces 6 ms apart (a USB-serial
// adapter), each beside libmodbus reading the same simulator; and how close polling the
// 45-register monitor block comes to the wire's limit. Then the same read over Modbus TCP on
// loopback: the time from request to result beyond a bare socket's round trip to the same
// simulator, ours beside libmodbus.
#include "bench_link.h"
#include "modbus/modbus_master.h"
#include "modbus/serial_line.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

const QStringList driveOptions = {"--type", "VIC",    "--size",        "4", "--mode", "rtu",
                                  "--baud", "115200", "--emulate-baud"};

constexpr int MonitorStart = 8448; // Zadanie
constexpr int MonitorCount = 45;   // Zadanie .. ROUT_Reg
constexpr int Transactions = 400;
// Ours and libmodbus take turns in rounds, so that the machine's load falls on both alike.
constexpr int Rounds = 8;
constexpr int PollSeconds = 5;

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::lround(p * double(v.size() - 1))))];
}

struct Figures {
    double median = 0;
    double p90 = 0;
    double max = 0;
    int errors = 0;
};

void printFigures(const char* who, const Figures& f) {
    std::printf("    %-10s median %.3f ms, p90 %.3f ms, max %.3f ms, %d errors\n", who, f.median,
                f.p90, f.max, f.errors);
}

Figures figuresOf(const std::vector<double>& added, int errors) {
    Figures f;
    if (!added.empty()) {
        f.median = percentile(added, 0.5);
        f.p90 = percentile(added, 0.9);
        f.max = percentile(added, 1.0);
    }
    f.errors = errors;
    return f;
}

// Single transactions of our master, each started once the line has been quiet for a while,
// so that only the transaction itself is timed; the time beyond the wire's.
void timeMaster(ModbusMaster& master, double wireMs, int count, std::vector<double>* added,
                int* errors) {
    int results = 0;
    const auto ok = QObject::connect(&master, &ModbusMaster::resultOk, [&](int) { ++results; });
    const auto failed = QObject::connect(&master, &ModbusMaster::resultError, [&](int, int) {
        ++results;
        ++*errors;
    });
    master.defineRegisterRead(1, 1, MonitorStart, MonitorCount, 0);
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        waitMs(4);
        const int before = results;
        clock.start();
        master.sendOnce(1);
        while (results == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        added->push_back(clock.nsecsElapsed() / 1e6 - wireMs);
    }
    QObject::disconnect(ok);
    QObject::disconnect(failed);
}

// libmodbus as the master, blocking as it is meant to be used, on a context already made: the
// monitor block read count times, each beyond baseMs. Takes the context.
void timeLibmodbusReads(modbus_t* ctx, const char* line, double baseMs, int count,
                        std::vector<double>* added, int* errors) {
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "libmodbus cannot open %s: %s\n", line, modbus_strerror(errno));
        if (ctx)
            modbus_free(ctx);
        *errors += count;
        return;
    }
    modbus_set_response_timeout(ctx, 1, 0);
    uint16_t words[MonitorCount];
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        waitMs(4);
        clock.start();
        if (modbus_read_registers(ctx, MonitorStart, MonitorCount, words) != MonitorCount)
            ++*errors;
        added->push_back(clock.nsecsElapsed() / 1e6 - baseMs);
    }
    modbus_close(ctx);
    modbus_free(ctx);
}

void timeLibmodbus(const QString& port, double wireMs, int count, std::vector<double>* added,
                   int* errors) {
    const QByteArray device = port.toLocal8Bit();
    timeLibmodbusReads(modbus_new_rtu(device.constData(), 115200, 'N', 8, 1), device.constData(),
                       wireMs, count, added, errors);
}

// Both masters on the drive behind port, in turns; ours is opened through TORVANE_PORT1.
std::pair<Figures, Figures> compare(ModbusMaster& master, const QString& port, double wireMs) {
    std::vector<double> ours;
    std::vector<double> theirs;
    int ourErrors = 0;
    int theirErrors = 0;
    qputenv("TORVANE_PORT1", port.toLocal8Bit());
    for (int round = 0; round < Rounds; ++round) {
        if (!master.openPort()) {
            std::fprintf(stderr, "open failed: %d\n", master.openError());
            ourErrors += Transactions / Rounds;
        } else {
            timeMaster(master, wireMs, Transactions / Rounds, &ours, &ourErrors);
            master.closePort();
        }
        timeLibmodbus(port, wireMs, Transactions / Rounds, &theirs, &theirErrors);
    }
    return {figuresOf(ours, ourErrors), figuresOf(theirs, theirErrors)};
}

// The read of the monitor block over a bare blocking socket, as fast as a master could be: the
// loopback round trip plus the simulator's own time.
class BareClient {
public:
    explicit BareClient(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~BareClient() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    // The round trip in ms; -1 on failure.
    double read(quint16 transaction) {
        const unsigned char request[] = {
            quint8(transaction >> 8),  quint8(transaction & 0xFF),  0, 0,           0, 6, 1, 3,
            quint8(MonitorStart >> 8), quint8(MonitorStart & 0xFF), 0, MonitorCount};
        const int answerSize = 9 + 2 * MonitorCount;
        char answer[512];
        QElapsedTimer clock;
        clock.start();
        if (m_fd < 0 || ::send(m_fd, request, sizeof request, 0) != ssize_t(sizeof request))
            return -1;
        for (int got = 0; got < answerSize;) {
            const ssize_t n = ::recv(m_fd, answer + got, size_t(answerSize - got), 0);
            if (n <= 0)
                return -1;
            got += int(n);
        }
        return clock.nsecsElapsed() / 1e6;
    }

private:
    int m_fd = -1;
};

void timeLibmodbusTcp(int port, double baseMs, int count, std::vector<double>* added, int* errors) {
    timeLibmodbusReads(modbus_new_tcp("127.0.0.1", port), "127.0.0.1", baseMs, count, added,
                       errors);
}

// Request to result over Modbus TCP against the simulator on loopback, beyond the bare round
// trip: ours and libmodbus, the three in turns (the simulator serves one client at a time).
bool tcpSection() {
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/torvane-drivesim"),
              {"--type", "VIC", "--size", "4", "--tcp", "0"});
    QByteArray out;
    QDeadlineTimer deadline(10000);
    while (!out.contains("ready") && !deadline.hasExpired() && sim.waitForReadyRead(100))
        out += sim.readAllStandardOutput();
    const int at = out.indexOf("127.0.0.1:");
    const int port = at < 0 ? 0 : out.mid(at + 10).split(' ').value(0).toInt();
    if (port <= 0) {
        std::fprintf(stderr, "the simulator did not serve TCP\n");
        return false;
    }
    // The bare round trip first, so that both masters are set against the same figure.
    std::vector<double> bare;
    int bareErrors = 0;
    for (int round = 0; round < Rounds; ++round) {
        BareClient client(port);
        for (int i = 0; i < Transactions / Rounds; ++i) {
            waitMs(4);
            const double ms = client.read(quint16(i));
            if (ms < 0)
                ++bareErrors;
            else
                bare.push_back(ms);
        }
    }
    if (bare.empty()) {
        std::fprintf(stderr, "the bare round trip failed\n");
        return false;
    }
    const double roundTrip = percentile(bare, 0.5);

    ModbusMaster master;
    master.setProtocolMode(SerialLine::Tcp);
    master.setTimeout(1000);
    master.setTcpConnection(QStringLiteral("127.0.0.1"), port);
    std::vector<double> ours;
    std::vector<double> theirs;
    int ourErrors = 0;
    int theirErrors = 0;
    for (int round = 0; round < Rounds; ++round) {
        if (!master.openPort()) {
            ourErrors += Transactions / Rounds;
        } else {
            timeMaster(master, roundTrip, Transactions / Rounds, &ours, &ourErrors);
            master.closePort();
        }
        timeLibmodbusTcp(port, roundTrip, Transactions / Rounds, &theirs, &theirErrors);
    }
    std::printf("Modbus TCP on loopback vs torvane-drivesim --tcp, read of %d registers, %d "
                "transactions each\n",
                MonitorCount, Transactions);
    std::printf("  bare socket round trip (request written, answer read): median %.3f ms, p90 "
                "%.3f ms, %d errors\n",
                roundTrip, percentile(bare, 0.9), bareErrors);
    std::printf("  request to result beyond the bare round trip:\n");
    printFigures("Torvane", figuresOf(ours, ourErrors));
    printFigures("libmodbus", figuresOf(theirs, theirErrors));
    sim.terminate();
    sim.waitForFinished(3000);
    return ourErrors == 0 && theirErrors == 0 && bareErrors == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString port = dir.filePath("drive");
    QProcess sim;
    if (!BenchLink::startDriveOnPort1(&sim, port, driveOptions))
        return 1;

    ModbusMaster master;
    BenchLink::port1(11).applyTo(&master); // 115200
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

    // 1. Single transactions on a clean line and on a bursty one, ours and libmodbus's.
    std::printf("Modbus master vs torvane-drivesim --emulate-baud, RTU 115200 8N1, read of %d "
                "registers, %d transactions each\n",
                MonitorCount, Transactions);
    std::printf("  wire time of one transaction (request + 3.5 chars + answer): %.3f ms\n", wireMs);
    std::printf("  time added beyond the wire, clean line (target: at or below libmodbus):\n");
    master.closePort();
    const auto [clean, cleanLibmodbus] = compare(master, port, wireMs);
    printFigures("Torvane", clean);
    printFigures("libmodbus", cleanLibmodbus);

    QTemporaryDir burstDir;
    const QString burstPort = burstDir.filePath("drive");
    QProcess burstSim;
    if (!BenchSupport::startDrive(&burstSim, burstPort,
                                  driveOptions + QStringList{"--burst", "16:6"}))
        return 1;
    std::printf("  time added beyond the wire, answers in 16-byte pieces 6 ms apart (%d pieces "
                "of the %d-byte answer):\n",
                (answerBytes + 15) / 16, answerBytes);
    const auto [bursty, burstyLibmodbus] = compare(master, burstPort, wireMs);
    printFigures("Torvane", bursty);
    printFigures("libmodbus", burstyLibmodbus);
    burstSim.terminate();
    burstSim.waitForFinished(3000);
    qputenv("TORVANE_PORT1", port.toLocal8Bit());
    if (!master.openPort()) {
        std::fprintf(stderr, "open failed: %d\n", master.openError());
        return 1;
    }

    int results = 0;
    int errors = clean.errors + bursty.errors;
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
    QElapsedTimer clock;

    // 2. Polling as fast as the line allows (period 0).
    const int before = results;
    const int errorsBefore = errors;
    resultTimes.clear();
    sendTimes.clear();
    clock.start();
    master.startPolling(1);
    QDeadlineTimer end(qint64(PollSeconds) * 1000);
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
    const bool tcpClean = tcpSection();
    return errors == 0 && tcpClean ? 0 : 1;
}
