// Compare figures. Two full VIO schemas (the delivered template against a copy with a value
// changed in every tenth parameter): loading and building side B, reading both trees, the
// table, and the whole time to result as "Сравнить со схемой…" takes it (target: 50 ms).
// Then the compare with torvane-drivesim answering at wire speed (--emulate-baud) at 115200
// baud RTU, against "Параметры ПЧ в схему" on the same link (target: within 1.1 x). Prints
// medians; run from the build's bin/.
#include "bench_link.h"
#include "bench_support.h"
#include "core/program_folder.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "gui/windows/compare_commands.h"
#include "gui/windows/compare_window.h"
#include "link/connection_settings.h"
#include "link/drive_link.h"
#include "link/section_transfer.h"
#include "params/compare_model.h"
#include "params/compare_side.h"
#include "params/schema_editor.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDomElement>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr SchemaType Type = SchemaType::Vio;
constexpr int PowerSize = 4;
// Repeats of the file-only part; the drive part has its own, smaller count because each of its
// runs waits on a simulated wire.
constexpr int runs = 15;

using BenchSupport::Figures;
using BenchSupport::median;
using BenchSupport::Stopwatch;

// The verdict is judged on the CPU median, so time lost to other processes shows in the wall
// figures but cannot turn ok into SLOW. A target of 0 prints no verdict. The samples must not be
// empty, because the minimum is dereferenced.
void report(const char* what, const Figures& f, double target) {
    const double wall = median(f.wall);
    const double cpu = median(f.cpu);
    std::printf("%-34s wall median %7.2f ms (min %6.2f)  cpu median %7.2f ms", what, wall,
                *std::min_element(f.wall.begin(), f.wall.end()), cpu);
    if (target > 0)
        std::printf("  target %.0f: %s", target, cpu <= target ? "ok" : "SLOW");
    std::printf("\n");
}

// The template with every tenth number parameter changed.
QByteArray changedCopy(const QByteArray& xml, int* changed) {
    SchemaDocument doc;
    doc.loadData(xml);
    int n = 0;
    *changed = 0;
    // The parameters after Init: the monitored values are no rows of the parameter tree.
    for (QDomElement e = doc.element(QStringLiteral("Init")).nextSiblingElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        // The short circuit matters: n advances only on elements of Type 3, so other kinds do not
        // shift the count. The 10th, 20th, 30th and so on get through; 25 number parameters would
        // give 2 changes.
        if (e.attribute(QStringLiteral("Type")) != QLatin1String("3") || ++n % 10)
            continue;
        doc.setNumber(e.tagName(), doc.number(e.tagName()) + 1);
        ++*changed;
    }
    return doc.toBytes();
}

void schemaWithSchema() {
    QFile f(ProgramFolder::sysFile(QStringLiteral("def_VIO.stp")));
    if (!f.open(QIODevice::ReadOnly)) {
        std::printf("def_VIO.stp not found\n");
        return;
    }
    const QByteArray xml = f.readAll();
    int changed = 0;
    QTemporaryDir dir;
    const QString pathB = dir.filePath(QStringLiteral("b.xml"));
    {
        // The inner block closes the file, and so flushes it, before the timed loop loads side B
        // from the same path.
        QFile out(pathB);
        out.open(QIODevice::WriteOnly);
        out.write(changedCopy(xml, &changed));
    }
    // Side A is the window's: document and trees already there.
    CompareSide a;
    a.loadData(xml, 0, -1, -1);
    // Side B is loaded with side A's speed and angle unit indexes, so that both sides are set up
    // with the same display units.
    const DisplayUnits& units = a.editor()->displayUnits();

    Figures load, entries, table, total;
    int rows = 0, differences = 0;
    for (int i = 0; i < runs; ++i) {
        // Two watches overlap: this one spans all three steps, while the other restarts at each.
        // Side B is built inside the timed span, but it is destroyed at the end of the iteration,
        // after both watches have stopped, so its teardown is not counted.
        Stopwatch all;
        all.restart();
        Stopwatch step;
        step.restart();
        CompareSide b;
        b.load(pathB, SchemaTypes::code(Type), units.speedIndex, units.angleIndex);
        step.stopInto(&load);
        step.restart();
        const QVector<CompareModel::Entry> ea = CompareSide::entriesOf(*a.editor());
        const QVector<CompareModel::Entry> eb = b.entries();
        step.stopInto(&entries);
        step.restart();
        const QVector<CompareModel::Row> result = CompareModel::compare(ea, eb);
        step.stopInto(&table);
        all.stopInto(&total);
        rows = result.size();
        differences = CompareModel::differenceCount(result);
    }
    std::printf("Two full VIO schemas: %d parameter rows, %d changed, %d differences found\n", rows,
                changed, differences);
    report("  load and build side B", load, 0);
    report("  read both trees", entries, 0);
    report("  compare table", table, 0);
    report("  time to result", total, 50);
}

void schemaWithDrive() {
    const int baudIndex = 11;
    const int baud = ConnectionSettings::BaudRates[baudIndex];
    QTemporaryDir dir;
    const QString port = dir.filePath("drive");
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QCoreApplication::applicationDirPath() + "/torvane-drivesim",
              {"--type", "VIO", "--size", QString::number(PowerSize), "--mode", "rtu", "--baud",
               QString::number(baud), "--emulate-baud", "--pty", port});
    QByteArray out;
    if (!BenchSupport::waitFor(
            [&] {
                out += sim.readAllStandardOutput();
                return out.contains("ready") || sim.state() == QProcess::NotRunning;
            },
            10000) ||
        !out.contains("ready")) {
        std::printf("the simulator did not start\n");
        return;
    }
    qputenv("TORVANE_PORT1", port.toLocal8Bit());

    SchemaDocument doc;
    RegisterMap map;
    doc.load(ProgramFolder::sysFile(QStringLiteral("def_VIO.stp")));
    doc.setPowerSize(PowerSize);
    map.load(ProgramFolder::sysFile("Com_Param_Table.xml"));
    SchemaEditor editor(&doc, Type);
    if (!editor.build()) {
        std::printf("the VIO template does not build\n");
        return;
    }
    DriveLink link(&map, &doc, Type);
    link.setParameters(&editor);
    link.setAccessLevel(AccessLevel::Hidden);
    SectionTransfer transfer(link.engine());
    transfer.setParameters(&editor);
    CompareCommands compare(&editor, &transfer, nullptr);

    if (!BenchLink::connect(link, baudIndex)) {
        std::printf("not online\n");
        return;
    }

    // Alternating which goes first, so that neither gains from the other's warm-up.
    constexpr int driveRuns = 6;
    std::vector<double> receive, read, versus;
    const auto receiveOnce = [&] {
        bool finished = false;
        const auto c =
            QObject::connect(&transfer, &SectionTransfer::finished, [&] { finished = true; });
        QElapsedTimer timer;
        timer.start();
        transfer.receiveAll(false);
        const bool done = BenchSupport::waitFor([&] { return finished; }, 120000);
        receive.push_back(timer.nsecsElapsed() / 1e6);
        QObject::disconnect(c);
        return done;
    };
    const auto compareOnce = [&] {
        CompareWindow* form = nullptr;
        QElapsedTimer timer;
        const auto o = QObject::connect(&compare, &CompareCommands::windowOpened, &compare,
                                        [&](CompareWindow* f) { form = f; });
        const auto r = QObject::connect(&transfer, &SectionTransfer::scratchReadFinished,
                                        [&] { read.push_back(timer.nsecsElapsed() / 1e6); });
        timer.start();
        compare.compareWithDrive();
        const bool done = BenchSupport::waitFor([&] { return form != nullptr; }, 120000);
        versus.push_back(timer.nsecsElapsed() / 1e6);
        QObject::disconnect(o);
        QObject::disconnect(r);
        delete form;
        return done;
    };
    for (int i = 0; i < driveRuns; ++i) {
        const bool ok = i % 2 ? compareOnce() && receiveOnce() : receiveOnce() && compareOnce();
        if (!ok) {
            std::printf("a read did not finish\n");
            return;
        }
    }
    const double r = median(receive);
    const double v = median(versus);
    std::printf("Drive at 115200 baud RTU (--emulate-baud), VIO, %d runs\n", driveRuns);
    std::printf("  receive all                       %8.1f ms\n", r);
    std::printf("  of which the read into the copy   %8.1f ms\n", median(read));
    std::printf("  compare with the drive (to result) %7.1f ms\n", v);
    std::printf("  ratio                             %8.3f  target 1.1: %s\n", v / r,
                v / r <= 1.1 ? "ok" : "SLOW");
    link.disconnectDrive();
    sim.kill();
    sim.waitForFinished(3000);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                   ? "offscreen"
                                   : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    schemaWithSchema();
    schemaWithDrive();
    return 0;
}
