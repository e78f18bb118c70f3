#include "control_router.h"
#include "line_endpoint.h"
#include "modbus_slave.h"
#include "sim_drive.h"
#include "sim_options.h"
#include "tcp_endpoint.h"

#include "core/program_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include <csignal>
#include <cstdio>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

void say(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void complain(const QString& text) {
    std::fputs(("torvane-drivesim: " + text).toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

ModbusSlave::Spoil spoilFromName(const QString& name) {
    static const struct {
        const char* name;
        ModbusSlave::Spoil spoil;
    } names[] = {{"silent", ModbusSlave::Spoil::Silent},
                 {"corrupt", ModbusSlave::Spoil::Corrupt},
                 {"truncate", ModbusSlave::Spoil::Truncate},
                 {"wrongslave", ModbusSlave::Spoil::WrongSlave},
                 {"garbage", ModbusSlave::Spoil::Garbage}};
    for (const auto& n : names) {
        if (name == QLatin1String(n.name))
            return n.spoil;
    }
    return ModbusSlave::Spoil::None;
}

} // namespace

// Setting up and wiring the pieces, most of it in short lambdas; to be split (setup, wiring)
// when it next grows.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
int main(int argc, char** argv) {
#ifdef __linux__
    // A simulator started by a test or a script ends with it, even when that one crashed: left
    // running it would hold the starter's output open (and its test runner waiting).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    QCoreApplication app(argc, argv);
    SimOptions options;
    QString error;
    if (!options.parse(app.arguments(), &error)) {
        complain(error);
        complain(QStringLiteral("try --help"));
        return 2;
    }
    if (options.help) {
        std::fputs(SimOptions::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }

    const QString mapPath = options.mapPath.isEmpty()
                                ? ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"))
                                : options.mapPath;
    RegisterMap map;
    if (!map.load(mapPath, &error)) {
        complain(QStringLiteral("cannot load the register map %1: %2").arg(mapPath, error));
        return 1;
    }

    // Every drive on the line hears every request and answers only its own address.
    std::vector<std::unique_ptr<SimDrive>> drives;
    ControlRouter router;
    for (const SimOptions::Drive& d : options.drives) {
        auto drive = std::make_unique<SimDrive>(quint8(d.address), options.protocol);
        if (!drive->setup(map, d, options, &error)) {
            complain(error);
            return 1;
        }
        ModbusSlave::Faults& f = drive->slave.faults();
        f.spoil = spoilFromName(options.spoil);
        f.spoilCount = -1;
        f.delayMs = options.delayMs;
        f.delayCount = options.delayMs > 0 ? -1 : 0;
        f.exceptions = options.exceptions;
        f.burstBytes = options.burstBytes;
        f.burstMs = options.burstMs;
        router.add(d.address, &drive->commands);
        drives.push_back(std::move(drive));
    }

    LineEndpoint endpoint;
    TcpEndpoint tcp;
    const bool overTcp = options.tcpFraming >= 0;
    const bool modbusTcp = options.tcpFraming == SerialLine::Tcp;
    bool opened = false;
    if (overTcp)
        opened = tcp.listen(options.tcpPort, modbusTcp, &error);
    else if (options.ptyPath.isEmpty())
        opened = endpoint.openDevice(options.device, options.line, &error);
    else
        opened = endpoint.openPty(options.ptyPath, &error);
    if (!opened) {
        complain(error);
        return 1;
    }

    // Signals end the loop so that the link to the pseudo-terminal is removed.
    if (::pipe(signalPipe) == 0) {
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        std::signal(SIGHUP, onSignal);
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }

    const SerialLine& line = options.line;
    qint64 lastDueNs = 0;
    auto send = [&](ModbusSlave& slave, const QVector<ModbusSlave::Reply>& replies, qint64 atNs) {
        for (const ModbusSlave::Reply& r : replies) {
            const AnswerFaults::Plan fault = options.answerFaults.next();
            qint64 due = atNs + qint64(r.extraDelayMs + fault.extraDelayMs) * 1000000;
            if (options.emulateBaud) {
                // The request took its wire time to arrive, the answer waits 3.5 characters of
                // silence and then takes its own wire time.
                due += (line.charsMicros(r.requestBytes) + line.t35Micros() +
                        line.charsMicros(int(r.frame.size()))) *
                       1000;
            }
            due = std::max(due, lastDueNs);
            const ModbusSlave::Faults& f = slave.faults();
            // A Modbus TCP answer gets its header as a whole.
            const int piece = f.burstBytes > 0 && !modbusTcp ? f.burstBytes : int(r.frame.size());
            for (int at = 0, k = 0; at < r.frame.size(); at += piece, ++k) {
                lastDueNs = due + qint64(k) * f.burstMs * 1000000;
                if (overTcp)
                    tcp.sendAt(lastDueNs, r.frame.mid(at, piece));
                else
                    endpoint.sendAt(lastDueNs, r.frame.mid(at, piece));
            }
            if (fault.repeatAfterMs >= 0) {
                lastDueNs += qint64(fault.repeatAfterMs) * 1000000;
                if (overTcp)
                    tcp.sendAt(lastDueNs, r.frame);
                else
                    endpoint.sendAt(lastDueNs, r.frame);
            }
        }
    };

    QTimer silence;
    silence.setSingleShot(true);
    silence.setTimerType(Qt::PreciseTimer);
    QObject::connect(&silence, &QTimer::timeout, [&] {
        for (auto& d : drives)
            send(d->slave, d->slave.endOfFrame(), LineEndpoint::nowNs());
    });
    const int silenceMs = int((line.t35Micros() + 999) / 1000);
    const auto onReceived = [&](const QByteArray& bytes, qint64 at) {
        bool partial = false;
        for (auto& d : drives) {
            send(d->slave, d->slave.feed(bytes), at);
            // A Modbus TCP request comes whole: nothing to wait for.
            if (modbusTcp)
                send(d->slave, d->slave.endOfFrame(), at);
            partial = partial || d->slave.hasPartialFrame();
        }
        if (!modbusTcp && options.protocol == SerialLine::Rtu && partial)
            silence.start(silenceMs);
    };
    QObject::connect(&endpoint, &LineEndpoint::received, onReceived);
    QObject::connect(&tcp, &TcpEndpoint::received, onReceived);
    // Units 0 and 255 of Modbus TCP reach the (first) drive; over RTU a client's pause ends
    // its frame as silence does on the line.
    tcp.setDirectAddress(quint8(drives.front()->slave.address()));
    tcp.setFrameGapMs(silenceMs);
    QObject::connect(&tcp, &TcpEndpoint::frameEnded, [&] {
        for (auto& d : drives)
            send(d->slave, d->slave.endOfFrame(), LineEndpoint::nowNs());
    });
    QObject::connect(&endpoint, &LineEndpoint::failed, &endpoint, [&](const QString& reason) {
        complain(QStringLiteral("line failed: ") + reason);
        app.exit(1);
    });

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        for (auto& d : drives)
            d->model.tick(int(now - lastTick), QDateTime::currentDateTime());
        lastTick = now;
    });
    ticker.start(options.tickMs);

    // Commands on standard input; its end only ends the console, not the drive.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char buf[1024];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buf, int(n));
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString cmd = QString::fromLocal8Bit(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            bool quit = false;
            for (const QString& l : router.run(cmd, &quit))
                say(l);
            if (quit)
                app.quit();
        }
    });

    // What a master needs to reach the (first) drive, in the form the program takes it from a
    // script that starts both (TORVANE_LINK); with several drives a line for each before it.
    static const char* const parityNames[] = {"none", "odd", "even"};
    const QString mode =
        options.protocol == SerialLine::Rtu ? QStringLiteral("rtu") : QStringLiteral("ascii");
    if (drives.size() > 1) {
        for (const auto& d : drives)
            say(QStringLiteral("torvane-drivesim drive: address=%1 %2")
                    .arg(d->slave.address())
                    .arg(d->model.releaseText()));
    }
    say(QStringLiteral("torvane-drivesim line: mode=%1 baud=%2 data-bits=%3 parity=%4 "
                       "stop-bits=%5 address=%6")
            .arg(mode)
            .arg(options.line.baud())
            .arg(options.line.dataBits())
            .arg(QLatin1String(parityNames[std::clamp(options.line.parity, 0, 2)]))
            .arg(options.line.stopBits())
            .arg(options.address));
    QStringList addresses;
    for (const auto& d : drives)
        addresses << QString::number(d->slave.address());
    say(QStringLiteral("torvane-drivesim ready: %1 %2 %3 %4 on %5 (%6)")
            .arg(drives.front()->model.releaseText(), mode,
                 drives.size() > 1 ? QStringLiteral("addresses") : QStringLiteral("address"),
                 addresses.join(QLatin1Char(',')),
                 overTcp                     ? QStringLiteral("tcp")
                 : options.ptyPath.isEmpty() ? options.device
                                             : options.ptyPath,
                 overTcp ? QStringLiteral("127.0.0.1:%1 %2")
                               .arg(QString::number(tcp.port()),
                                    modbusTcp ? QStringLiteral("modbus-tcp")
                                              : QStringLiteral("rtu-over-tcp"))
                         : endpoint.devicePath()));
    const int code = app.exec();
    endpoint.close();
    return code;
}
