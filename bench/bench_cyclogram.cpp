// Cyclogram timing against the simulated drive answering at wire speed (19200 baud RTU,
// --emulate-baud): a 50-row profile of 100 ms steps. Prints the total duration of the play
// against the sum of its rows, and how far each step's write went out from its due time.
#include "bench_link.h"
#include "bench_support.h"
#include "core/program_folder.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "core/schema_types.h"
#include "link/connection_settings.h"
#include "link/drive_link.h"
#include "live/cyclogram.h"
#include "modbus/modbus_master.h"
#include "params/schema_editor.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr SchemaType Type = SchemaType::Vic;
constexpr int PowerSize = 4;
constexpr int Rows = 50;
constexpr int StepMs = 100;
constexpr int Runs = 3;

// Rows 1..50 of 100 ms each with speeds up and down, then a closing row that ends the play.
QByteArray profile() {
    QByteArray text;
    for (int i = 1; i <= Rows; ++i) {
        const int rpm = int(1500 * std::sin(i * 0.25));
        text += QByteArray::number(i) + ' ' + QByteArray::number(rpm) + ' ' +
                QByteArray::number(StepMs) + ' ' + QByteArray::number(i + 1) + '\n';
    }
    text += QByteArray::number(Rows + 1) + " 0 0 0\n";
    return text;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                   ? "offscreen"
                                   : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::printf("Cyclogram of %d rows x %d ms against torvane-drivesim, 19200 baud RTU "
                "--emulate-baud (target: total within 2 %%, every step within 20 ms)\n",
                Rows, StepMs);

    QTemporaryDir dir;
    const QString port = dir.filePath("drive");
    QProcess sim;
    if (!BenchLink::startDriveOnPort1(&sim, port,
                                      {"--type", "VIC", "--size", QString::number(PowerSize),
                                       "--mode", "rtu", "--baud", "19200", "--emulate-baud"})) {
        std::printf("the simulator did not start\n");
        return 1;
    }
    const QString path = dir.filePath("bench.cgm");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(profile());
    }

    SchemaDocument doc;
    RegisterMap map;
    doc.load(ProgramFolder::sysFile(SchemaTypes::templateFile(Type)));
    doc.setPowerSize(PowerSize);
    map.load(ProgramFolder::sysFile("Com_Param_Table.xml"));
    SchemaEditor editor(&doc, Type);
    QString error;
    if (!editor.build(&error)) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    DriveLink link(&map, &doc, Type);
    link.setParameters(&editor);
    if (!BenchLink::connect(link, 7)) {
        std::printf("not online\n");
        return 1;
    }
    const RegisterRow* step0 = map.findRow("Step0Nr");
    if (!step0)
        return 1;

    // Write frames of "Step0Nr" as they leave: function 16 at its address.
    std::vector<qint64> sent;
    QObject::connect(link.master(), &ModbusMaster::frameTraffic,
                     [&](bool outgoing, const QByteArray& f, qint64 ms) {
                         if (outgoing && f.size() > 4 && quint8(f.at(1)) == 0x10 &&
                             ((quint8(f.at(2)) << 8) | quint8(f.at(3))) == step0->addr)
                             sent.push_back(ms);
                     });

    Cyclogram cyclogram(link.engine(), &doc);
    cyclogram.setFilePath(path);
    std::printf("%4s %10s %10s %9s %14s %14s %14s\n", "run", "total ms", "rows ms", "off %",
                "worst step ms", "mean |dev| ms", "steps > 20 ms");
    for (int run = 1; run <= Runs; ++run) {
        sent.clear();
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        cyclogram.start();
        if (!BenchSupport::waitFor([&] { return !cyclogram.isRunning(); }, 30000) ||
            !BenchSupport::waitFor([&] { return sent.size() >= static_cast<size_t>(Rows) + 1; },
                                   5000)) {
            std::printf("run %d: the play did not end (%d writes)\n", run, int(sent.size()));
            return 1;
        }
        BenchSupport::waitFor([&] { return link.engine()->busy().isEmpty(); }, 3000);
        // Step k is due StepMs after step k-1 was due, the first one FirstStepDelayMs after
        // the start; the last write (the stop, reference 0) is due when the last row ends.
        double worst = 0;
        double sum = 0;
        int late = 0;
        for (int k = 0; k <= Rows; ++k) {
            const qint64 due = started + Cyclogram::FirstStepDelayMs + qint64(k) * StepMs;
            const double dev = double(sent[size_t(k)] - due);
            worst = std::max(worst, std::abs(dev));
            sum += std::abs(dev);
            late += std::abs(dev) > 20 ? 1 : 0;
        }
        const double total = double(sent[Rows] - sent[0]);
        const double rows = double(Rows) * StepMs;
        std::printf("%4d %10.0f %10.0f %+9.2f %14.0f %14.1f %14d\n", run, total, rows,
                    100.0 * (total - rows) / rows, worst, sum / (Rows + 1), late);
    }
    link.disconnectDrive();
    sim.kill();
    sim.waitForFinished(3000);
    return 0;
}
