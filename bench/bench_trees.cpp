// Parameter tree figures on the largest delivered template: building both trees, bringing
// every row up to date from the document, and a change of the speed unit. Prints medians;
// run from the build's bin/ (targets: build < 40 ms, full sync < 10 ms, unit change < 10 ms).
#include "core/program_folder.h"
#include "core/schema_document.h"
#include "schema/schema_editor.h"

#include <QApplication>
#include <QDomElement>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int runs = 25;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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

int parameterCount(const SchemaDocument& doc) {
    int count = 0;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        count += e.hasAttribute(QStringLiteral("Type")) ? 1 : 0;
    return count;
}

void report(const char* what, const Figures& f, double target) {
    const double wall = median(f.wall);
    const double cpu = median(f.cpu);
    std::printf("%-30s wall median %7.2f ms (min %6.2f)  cpu median %7.2f ms  target %.0f: %s\n",
                what, wall, *std::min_element(f.wall.begin(), f.wall.end()), cpu, target,
                cpu < target ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    // The largest template by number of parameter elements.
    QByteArray largest;
    QString largestName;
    int largestCount = 0;
    for (const char* file : {"def_SIO.stp", "def_VIC.stp", "def_VSC.stp", "def_VIO.stp"}) {
        QFile f(ProgramFolder::sysFile(QLatin1String(file)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray xml = f.readAll();
        SchemaDocument doc;
        if (!doc.loadData(xml))
            continue;
        const int count = parameterCount(doc);
        if (count > largestCount) {
            largest = xml;
            largestName = QLatin1String(file);
            largestCount = count;
        }
    }
    if (largest.isEmpty()) {
        std::fprintf(stderr, "no template found in %s\n",
                     qPrintable(ProgramFolder::sysFile(QString())));
        return 1;
    }
    std::printf("template %s: %d parameter elements, %d runs each\n", qPrintable(largestName),
                largestCount, runs);

    Figures build;
    Figures sync;
    Figures unitChange;
    for (int run = 0; run < runs; ++run) {
        SchemaDocument doc;
        doc.loadData(largest);
        SchemaEditor editor(&doc, doc.schemaType());
        Stopwatch timer;
        timer.restart();
        QString error;
        if (!editor.build(&error)) {
            std::fprintf(stderr, "build failed: %s\n", qPrintable(error));
            return 1;
        }
        timer.stopInto(&build);

        // Every row of both trees, as after a transfer wrote the whole document.
        QStringList names;
        for (QDomElement e = doc.body().firstChildElement(); !e.isNull();
             e = e.nextSiblingElement()) {
            if (e.hasAttribute(QStringLiteral("Type")))
                names << e.tagName();
        }
        timer.restart();
        int changed = 0;
        for (const QString& name : names) {
            const TreeKind kind =
                editor.findRow(TreeKind::Main, name) ? TreeKind::Main : TreeKind::Monitor;
            changed += editor.syncRowFromXml(kind, name) ? 1 : 0;
        }
        timer.stopInto(&sync);
        if (run == 0)
            std::printf("full sync: %lld rows, %d reported changed\n",
                        static_cast<long long>(names.size()), changed);

        const QString unit = run % 2 ? QStringLiteral("об/мин") : QStringLiteral("рад/с");
        timer.restart();
        if (!editor.commitValue(TreeKind::Main, QStringLiteral("Units_Nr"), true, unit)) {
            std::fprintf(stderr, "Units_Nr commit failed\n");
            return 1;
        }
        timer.stopInto(&unitChange);
    }
    report("build both trees", build, 40);
    report("SyncRowFromXml over all rows", sync, 10);
    report("Units_Nr change", unitChange, 10);
    return 0;
}
