#pragma once

// Small helpers the benchmarks share: medians, the largest delivered template, the simulated
// drive and waiting on the event loop.

#include "core/program_folder.h"
#include "core/schema_document.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDomElement>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace BenchSupport {

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Parameter elements are the body's children that carry a Type.
inline int parameterCount(const SchemaDocument& doc) {
    int count = 0;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        count += e.hasAttribute(QStringLiteral("Type")) ? 1 : 0;
    return count;
}

// Wall-clock and processor time of one measured step: on a shared machine the processor time
// is the figure that does not depend on what else runs.
struct Figures {
    std::vector<double> wall;
    std::vector<double> cpu;
};

struct Stopwatch {
    QElapsedTimer wall;
    std::clock_t cpu = 0;
    void restart() {
        cpu = std::clock();
        wall.restart();
    }
    void stopInto(Figures* f) const {
        f->wall.push_back(wall.nsecsElapsed() / 1e6);
        f->cpu.push_back(1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC);
    }
};

struct Template {
    QByteArray xml; // empty when no template could be read
    QString name;
    int parameters = 0;
};

// The delivered template with the most parameter elements.
inline Template largestTemplate() {
    Template largest;
    for (const char* file : {"def_SIO.stp", "def_VIC.stp", "def_VSC.stp", "def_VIO.stp"}) {
        QFile f(ProgramFolder::sysFile(QLatin1String(file)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray xml = f.readAll();
        SchemaDocument doc;
        if (!doc.loadData(xml))
            continue;
        const int count = parameterCount(doc);
        if (count > largest.parameters)
            largest = {xml, QLatin1String(file), count};
    }
    return largest;
}

// Starts torvane-drivesim from the program folder on a pseudo-terminal at port, with these
// options; true once it says it is ready.
inline bool startDrive(QProcess* sim, const QString& port, const QStringList& options) {
    const QString exe =
        QCoreApplication::applicationDirPath() + QStringLiteral("/torvane-drivesim");
    sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim->start(exe, options + QStringList{QStringLiteral("--pty"), port});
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

// Runs the event loop until done() holds or ms have passed; whether it holds.
inline bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace BenchSupport
