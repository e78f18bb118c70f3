// `torvane backup` of a VIC drive simulated at wire speed (--emulate-baud), RTU at 115200 baud
// or the rate given as the argument: the program runs as a script runs it, its frames are taken
// from the link's log, and the time it takes is set against the time those frames need on the
// wire.
#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int BitsPerChar = 10; // 8 data bits, no parity, one stop bit

// The silence that ends an RTU frame: 3.5 characters, and 1.75 ms above 19200 baud.
double silenceAt(int baud) {
    return baud > 19200 ? 0.00175 : 3.5 * BitsPerChar / baud;
}

struct Traffic {
    int requests = 0;
    qint64 bytes = 0;
    QTime first;
    QTime last;
};

// The frames of the "torvane.link" log: "HH:mm:ss.zzz -> 01 03 ..." and "<- ...".
Traffic readTraffic(const QByteArray& log) {
    Traffic t;
    static const QRegularExpression frame(
        QStringLiteral("(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d) (->|<-) ([0-9a-f ]+)"));
    for (const QByteArray& line : log.split('\n')) {
        const QRegularExpressionMatch m = frame.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        const QTime time = QTime::fromString(m.captured(1), QStringLiteral("HH:mm:ss.zzz"));
        if (!t.first.isValid())
            t.first = time;
        t.last = time;
        if (m.captured(2) == QLatin1String("->"))
            ++t.requests;
        t.bytes += m.captured(3).split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    }
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int Baud = argc > 1 ? QByteArray(argv[1]).toInt() : 115200;
    if (Baud < 1200 || Baud > 115200) {
        std::printf("usage: bench_backup [BAUD], 1200 to 115200\n");
        return 1;
    }
    const double Silence = silenceAt(Baud);
    std::printf("torvane backup of a VIC-32 А drive against torvane-drivesim --emulate-baud, "
                "%d baud RTU (target: within 1.1 x the wire time of its reads)\n",
                Baud);
    QTemporaryDir dir;
    const QString port = dir.filePath("drive");
    QProcess sim;
    if (!BenchSupport::startDrive(&sim, port,
                                  {"--type", "VIC", "--size", "4", "--mode", "rtu", "--baud",
                                   QString::number(Baud), "--emulate-baud"})) {
        std::printf("the simulator did not start\n");
        return 1;
    }
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/torvane");
    // The machine's noise (a virtual machine's page faults and wake-ups) moves single runs by
    // several per cent: the summary takes the median of the runs.
    constexpr int Runs = 7;
    QVector<double> onLineRatios;
    QVector<double> wholeRatios;
    for (int run = 1; run <= Runs; ++run) {
        QProcess backup;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_LOGGING_RULES", "torvane.link.debug=true");
        env.remove("DISPLAY");
        backup.setProcessEnvironment(env);
        QElapsedTimer timer;
        const QTime started = QTime::currentTime();
        timer.start();
        backup.start(program,
                     {"backup", "--port", port, "--framing", "rtu", "--baud", QString::number(Baud),
                      "--stop-bits", "1", dir.filePath("backup.xml")});
        if (!backup.waitForFinished(120000) || backup.exitCode() != 0) {
            std::printf("the backup failed: %s\n", backup.readAllStandardError().constData());
            return 1;
        }
        const double whole = timer.nsecsElapsed() / 1e9;
        const Traffic t = readTraffic(backup.readAllStandardError());
        const double wire = double(t.bytes) * BitsPerChar / Baud + 2 * Silence * t.requests;
        const double onLine = t.first.msecsTo(t.last) / 1000.0;
        const double beforeFirst = started.msecsTo(t.first) / 1000.0;
        std::printf("run %d: %4d requests, %6lld bytes  wire %6.3f s  first to last frame "
                    "%6.3f s (ratio %.2f)  whole command %6.3f s (ratio %.2f; start to first "
                    "frame %.3f s, last frame to exit %.3f s)\n",
                    run, t.requests, t.bytes, wire, onLine, onLine / wire, whole, whole / wire,
                    beforeFirst, whole - beforeFirst - onLine);
        onLineRatios << onLine / wire;
        wholeRatios << whole / wire;
    }
    std::sort(onLineRatios.begin(), onLineRatios.end());
    std::sort(wholeRatios.begin(), wholeRatios.end());
    std::printf("median of %d runs: first to last frame %.3f x the wire time, whole command %.3f "
                "x\n",
                Runs, onLineRatios.at(Runs / 2), wholeRatios.at(Runs / 2));
    sim.kill();
    sim.waitForFinished(3000);
    return 0;
}
