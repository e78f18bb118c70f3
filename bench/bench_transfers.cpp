// Receive all and transmit all of a VIC schema against the simulated drive answering at wire
// speed (--emulate-baud), at 115200 baud RTU and at 19200 baud ASCII: how long each takes, how
// many requests it makes, and how that compares with the time its bytes need on the wire.
#include "bench_link.h"
#include "bench_support.h"
#include "core/program_folder.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "core/schema_types.h"
#include "link/connection_settings.h"
#include "link/drive_link.h"
#include "link/section_transfer.h"
#include "link/transfer_tables.h"
#include "modbus/modbus_master.h"
#include "params/schema_editor.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr SchemaType Type = SchemaType::Vic;
constexpr int PowerSize = 4;
constexpr int BitsPerChar = 10; // 8 data bits, no parity, one stop bit

// Bytes of one transaction on the wire: request and answer, in RTU framing.
struct Transaction {
    int request;
    int answer;
};

Transaction readTransaction(bool bits, int count) {
    return {8, 5 + (bits ? (count + 7) / 8 : 2 * count)};
}
Transaction writeTransaction(bool bits, int count) {
    if (bits && count == 1)
        return {8, 8}; // single coil
    return {9 + (bits ? (count + 7) / 8 : 2 * count), 8};
}

// The wire time of a chain: every transaction's bytes, plus, in RTU, the silence that ends
// each frame (3.5 characters, fixed at 1.75 ms above 19200 baud).
double wireSeconds(const QVector<Transaction>& transactions, int baud, bool ascii) {
    const double charSeconds = double(BitsPerChar) / baud;
    const double silence = baud > 19200 ? 0.00175 : 3.5 * charSeconds;
    double seconds = 0;
    for (const Transaction& t : transactions) {
        if (ascii) // ':' + two hex digits per byte (the LRC replacing the CRC) + CR LF
            seconds += ((2 * t.request + 1) + (2 * t.answer + 1)) * charSeconds;
        else
            seconds += (t.request + t.answer) * charSeconds + 2 * silence;
    }
    return seconds;
}

QVector<Transaction> chainTransactions(const RegisterMap& map, bool receive) {
    using namespace TransferTables;
    QVector<Block> blocks = receive ? receiveSections(Type) : transmitSections(Type);
    for (int set = 1; set <= 4; ++set)
        blocks += receive ? receiveSet(Type, set) : transmitSet(Type, set);
    QVector<Transaction> out;
    for (const Block& b : blocks) {
        if (b.kind == Kind::ListL) {
            for (const QString& name : listL()) {
                RegisterRange r;
                if (map.range(name, name, &r))
                    out << writeTransaction(map.findRow(name)->isBit, r.count);
            }
            continue;
        }
        RegisterRange r;
        if (!map.range(b.first, b.last, &r))
            continue;
        const bool bits = b.kind == Kind::Bits;
        out << (receive ? readTransaction(bits, r.count) : writeTransaction(bits, r.count));
    }
    return out;
}

void run(const char* label, const QString& mode, int baudIndex) {
    const int baud = ConnectionSettings::BaudRates[baudIndex];
    QTemporaryDir dir;
    const QString port = dir.filePath("drive");
    QProcess sim;
    if (!BenchLink::startDriveOnPort1(&sim, port,
                                      {"--type", "VIC", "--size", QString::number(PowerSize),
                                       "--mode", mode, "--baud", QString::number(baud),
                                       "--emulate-baud"})) {
        std::printf("%s: the simulator did not start\n", label);
        return;
    }

    SchemaDocument doc;
    RegisterMap map;
    doc.load(ProgramFolder::sysFile(SchemaTypes::templateFile(Type)));
    doc.setPowerSize(PowerSize);
    map.load(ProgramFolder::sysFile("Com_Param_Table.xml"));
    SchemaEditor editor(&doc, Type);
    QString error;
    if (!editor.build(&error)) {
        std::printf("%s: %s\n", label, qPrintable(error));
        return;
    }
    DriveLink link(&map, &doc, Type);
    link.setParameters(&editor);
    link.setAccessLevel(AccessLevel::Hidden);
    SectionTransfer transfer(link.engine());
    transfer.setParameters(&editor);

    if (!BenchLink::connect(link, baudIndex, mode == "ascii" ? 1 : 0)) {
        std::printf("%s: not online\n", label);
        return;
    }
    int requests = 0;
    QObject::connect(link.master(), &ModbusMaster::requestSent, [&](int) { ++requests; });

    for (bool receive : {true, false}) {
        bool finished = false;
        QObject::connect(&transfer, &SectionTransfer::finished, [&] { finished = true; });
        requests = 0;
        QElapsedTimer timer;
        timer.start();
        if (receive)
            transfer.receiveAll(false);
        else
            transfer.transmitAll(false);
        if (!BenchSupport::waitFor([&] { return finished; }, 120000)) {
            std::printf("%s: the chain did not finish\n", label);
            return;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        const QVector<Transaction> chain = chainTransactions(map, receive);
        const double wire = wireSeconds(chain, baud, mode == "ascii");
        std::printf("%-18s %-13s %8.3f s  %4d requests (%4d expected)  wire %7.3f s  ratio %.2f\n",
                    label, receive ? "receive all" : "transmit all", seconds, requests,
                    int(chain.size()), wire, seconds / wire);
        QObject::disconnect(&transfer, &SectionTransfer::finished, nullptr, nullptr);
    }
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
    std::printf("Section transfers of a VIC schema against torvane-drivesim --emulate-baud "
                "(target: within 1.3 x the wire time)\n");
    run("115200 baud RTU", "rtu", 11);
    run("19200 baud ASCII", "ascii", 7);
    return 0;
}
