#include "support/drive_sim_process.h"
#include "support/result_recorder.h"

#include "core/program_folder.h"
#include "core/register_map.h"
#include "modbus/modbus_master.h"
#include "modbus/serial_line.h"
#include "modbus/tcp_transport.h"
#include "sim_options.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <modbus.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The simulated drive serving over TCP, and a register map to find its registers by name.
class DriveOverTcp : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml")), &error))
            << error.toStdString();
        DriveSimProcess::Config config;
        config.tcpFraming = GetParam();
        sim = std::make_unique<DriveSimProcess>(config);
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        ASSERT_GT(sim->tcpPort(), 0);
    }
    // A master on the simulator's port in the test's framing.
    void setUpMaster(ModbusMaster* master, int timeoutMs = 1000) {
        master->setProtocolMode(GetParam());
        master->setTimeout(timeoutMs);
        ASSERT_TRUE(master->setTcpConnection(QStringLiteral("127.0.0.1"), sim->tcpPort()));
        ASSERT_TRUE(master->openPort()) << master->openError();
    }
    int addr(const char* name) const {
        const RegisterRow* row = map.findRow(QString::fromLatin1(name));
        EXPECT_TRUE(row) << name;
        return row ? row->addr : -1;
    }

    RegisterMap map;
    std::unique_ptr<DriveSimProcess> sim;
};

std::string framingName(const ::testing::TestParamInfo<int>& info) {
    return info.param == SerialLine::Tcp ? "ModbusTcp" : "RtuOverTcp";
}

// libmodbus as a Modbus TCP server on a free port of 127.0.0.1, in a thread of its own.
class LibmodbusTcpServer {
public:
    static constexpr int RegisterBase = 8448;
    static constexpr int RegisterCount = 64;

    bool start(QString* error) {
        m_ctx = modbus_new_tcp("127.0.0.1", 0);
        m_map = modbus_mapping_new_start_address(0, 0, 0, 0, RegisterBase, RegisterCount, 0, 0);
        if (!m_ctx || !m_map) {
            *error = QStringLiteral("libmodbus: no context");
            return false;
        }
        for (int i = 0; i < RegisterCount; ++i)
            m_map->tab_registers[i] = uint16_t(0x2000 + 3 * i);
        m_listener = modbus_tcp_listen(m_ctx, 1);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            *error = QString::fromLocal8Bit(modbus_strerror(errno));
            return false;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
        return true;
    }
    ~LibmodbusTcpServer() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
        if (m_map)
            modbus_mapping_free(m_map);
        if (m_ctx) {
            modbus_close(m_ctx);
            modbus_free(m_ctx);
        }
    }
    int port() const { return m_port; }
    uint16_t value(int address) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_map->tab_registers[address - RegisterBase];
    }

private:
    void serve() {
        bool connected = false;
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        while (!m_stop) {
            pollfd p{connected ? modbus_get_socket(m_ctx) : m_listener, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            if (!connected) {
                connected = modbus_tcp_accept(m_ctx, &m_listener) >= 0;
                continue;
            }
            const int n = modbus_receive(m_ctx, query);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                modbus_reply(m_ctx, query, n, m_map);
            } else if (n < 0) {
                modbus_close(m_ctx); // the client went; take the next
                connected = false;
            }
        }
    }

    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_map = nullptr;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
};

} // namespace

TEST_P(DriveOverTcp, ReadsAndWritesTheDriveWithTheSlaveAddressAsUnitId) {
    ModbusMaster master;
    ResultRecorder recorder(&master);
    setUpMaster(&master);
    ASSERT_TRUE(master.defineRegisterRead(1, 1, addr("Fpwm"), 1, 0));
    ASSERT_TRUE(master.defineRegisterWrite(2, 1, addr("Fpwm"), 0));
    ASSERT_TRUE(master.defineRegisterRead(3, 2, addr("Fpwm"), 1, 0)); // no drive 2 there
    master.setRegisterBuffer(2, 0, 7);
    ASSERT_TRUE(master.sendOnce(2));
    ASSERT_EQ(recorder.waitForHandle(2), 0);
    EXPECT_EQ(sim->get(QStringLiteral("Fpwm")), 7);
    sim->set(QStringLiteral("Fpwm"), 5);
    ASSERT_TRUE(master.sendOnce(1));
    ASSERT_EQ(recorder.waitForHandle(1), 0);
    EXPECT_EQ(master.registerBuffer(1, 0), 5);
    ASSERT_TRUE(master.sendOnce(3));
    EXPECT_EQ(recorder.waitForHandle(3), ModbusMaster::ErrorNoAnswer);
}

TEST_P(DriveOverTcp, ClientsAreServedAtOnce) {
    ModbusMaster first;
    ModbusMaster second;
    // Two clients: masters of one program to one target would share a connection.
    first.setTransport(new TcpTransport);
    second.setTransport(new TcpTransport);
    ResultRecorder firstResults(&first);
    ResultRecorder secondResults(&second);
    setUpMaster(&first);
    ASSERT_TRUE(first.defineRegisterRead(1, 1, addr("Fpwm"), 1, 0));
    ASSERT_TRUE(first.sendOnce(1));
    ASSERT_EQ(firstResults.waitForHandle(1), 0);

    // The second is answered while the first stays connected, and the first still is.
    setUpMaster(&second);
    ASSERT_TRUE(second.defineRegisterRead(1, 1, addr("Fpwm"), 1, 0));
    ASSERT_TRUE(second.sendOnce(1));
    EXPECT_EQ(secondResults.waitForHandle(1), 0);
    firstResults.clear();
    ASSERT_TRUE(first.sendOnce(1));
    EXPECT_EQ(firstResults.waitForHandle(1), 0);

    // One that leaves takes nothing of the other's with it.
    first.closePort();
    secondResults.clear();
    ASSERT_TRUE(second.sendOnce(1));
    EXPECT_EQ(secondResults.waitForHandle(1), 0);
    second.closePort();

    // A client that comes back is served again.
    firstResults.clear();
    ASSERT_TRUE(first.openPort());
    ASSERT_TRUE(first.sendOnce(1));
    EXPECT_EQ(firstResults.waitForHandle(1), 0);
}

INSTANTIATE_TEST_SUITE_P(Framings, DriveOverTcp,
                         ::testing::Values(int(SerialLine::Tcp), int(SerialLine::Rtu)),
                         framingName);

using LibmodbusMasterOverTcp = DriveOverTcp;

// An implementation of the protocol that owes nothing to ours reads the simulator.
TEST_P(LibmodbusMasterOverTcp, ReadsTheSimulatedDrive) {
    sim->set(QStringLiteral("Fpwm"), 6);
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", sim->tcpPort());
    ASSERT_TRUE(ctx);
    ASSERT_EQ(modbus_set_slave(ctx, 1), 0);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    const int release = addr("SoftRelease1");
    uint16_t words[7] = {};
    EXPECT_EQ(modbus_read_registers(ctx, release, 7, words), 7) << modbus_strerror(errno);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(words[i], uint16_t(sim->get(QString::number(release + i)))) << i;
    uint16_t fpwm = 0;
    EXPECT_EQ(modbus_read_registers(ctx, addr("Fpwm"), 1, &fpwm), 1);
    EXPECT_EQ(fpwm, 6);
    modbus_close(ctx);
    modbus_free(ctx);
}

INSTANTIATE_TEST_SUITE_P(ModbusTcp, LibmodbusMasterOverTcp, ::testing::Values(int(SerialLine::Tcp)),
                         framingName);

using MbpollOverTcp = DriveOverTcp;

// mbpoll, the command-line master people reach a gateway with, reads and writes the simulator.
TEST_P(MbpollOverTcp, ReadsAndWritesTheSimulatedDrive) {
    const QString mbpoll = QStandardPaths::findExecutable(QStringLiteral("mbpoll"));
    if (mbpoll.isEmpty())
        GTEST_SKIP() << "mbpoll is not installed (scripts/setup.sh installs it)";
    QString unit = QStringLiteral("1");
    const auto run = [&](const QStringList& arguments, QString* out) {
        QProcess p;
        p.start(mbpoll, QStringList{"-m", "tcp", "-a", unit, "-0", "-1", "-p",
                                    QString::number(sim->tcpPort())} +
                            arguments);
        if (!p.waitForFinished(10000))
            return -1;
        *out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    const int release = addr("SoftRelease1");
    QString out;
    ASSERT_EQ(run({"-r", QString::number(release), "-c", "7", "-t", "4:hex", "127.0.0.1"}, &out), 0)
        << out.toStdString();
    // "[address]: 	0x1234", one line a register.
    static const QRegularExpression line(QStringLiteral("^\\[(\\d+)\\]:\\s+0x([0-9A-Fa-f]{4})$"),
                                         QRegularExpression::MultilineOption);
    int seen = 0;
    for (auto it = line.globalMatch(out); it.hasNext(); ++seen) {
        const QRegularExpressionMatch m = it.next();
        const int address = m.captured(1).toInt();
        EXPECT_EQ(address, release + seen);
        EXPECT_EQ(m.captured(2).toInt(nullptr, 16), sim->get(QString::number(address)) & 0xFFFF)
            << address;
    }
    EXPECT_EQ(seen, 7) << out.toStdString();

    ASSERT_EQ(run({"-r", QString::number(addr("Fpwm")), "127.0.0.1", "9"}, &out), 0)
        << out.toStdString();
    EXPECT_EQ(sim->get(QStringLiteral("Fpwm")), 9);

    // The unit ids of a device reached by its address, as generic tools send them.
    for (const char* direct : {"255", "0"}) {
        unit = QLatin1String(direct);
        const int value = unit.toInt() == 0 ? 4 : 6;
        ASSERT_EQ(
            run({"-r", QString::number(addr("Fpwm")), "127.0.0.1", QString::number(value)}, &out),
            0)
            << direct << ": " << out.toStdString();
        EXPECT_EQ(sim->get(QStringLiteral("Fpwm")), value) << direct;
        ASSERT_EQ(run({"-r", QString::number(addr("Fpwm")), "127.0.0.1"}, &out), 0)
            << direct << ": " << out.toStdString();
        static const QRegularExpression shown(QStringLiteral("\\[(\\d+)\\]:\\s+(\\d+)\\b"));
        const QRegularExpressionMatch m = shown.match(out);
        EXPECT_TRUE(m.hasMatch() && m.captured(1).toInt() == addr("Fpwm") &&
                    m.captured(2).toInt() == value)
            << direct << ": " << out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ModbusTcp, MbpollOverTcp, ::testing::Values(int(SerialLine::Tcp)),
                         framingName);

TEST(MasterAgainstLibmodbusTcp, ReadsAndWritesRegisters) {
    LibmodbusTcpServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ModbusMaster master;
    ResultRecorder recorder(&master);
    master.setProtocolMode(SerialLine::Tcp);
    master.setTimeout(1000);
    ASSERT_TRUE(master.setTcpConnection(QStringLiteral("127.0.0.1"), server.port()));
    ASSERT_TRUE(master.openPort());
    const int base = LibmodbusTcpServer::RegisterBase;
    ASSERT_TRUE(master.defineRegisterRead(1, 17, base + 2, 45, 0));
    ASSERT_TRUE(master.defineRegisterBlockWrite(2, 17, base + 50, 3, 0));
    ASSERT_TRUE(master.sendOnce(1));
    ASSERT_EQ(recorder.waitForHandle(1), 0);
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(quint16(master.registerBuffer(1, i)), 0x2000 + 3 * (i + 2)) << i;
    for (int i = 0; i < 3; ++i)
        master.setRegisterBuffer(2, i, 0x7100 + i);
    ASSERT_TRUE(master.sendOnce(2));
    ASSERT_EQ(recorder.waitForHandle(2), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(server.value(base + 50 + i), 0x7100 + i) << i;
}

TEST(SimulatorOptions, TcpServiceTakesThePlaceOfTheLine) {
    struct Case {
        const char* arguments;
        bool ok;
        int framing;
        int port;
    };
    const Case cases[] = {
        {"--tcp 1502", true, SerialLine::Tcp, 1502},
        {"--tcp-rtu 0", true, SerialLine::Rtu, 0},
        {"--tcp 1502 --pty /tmp/drive", false, 0, 0},
        {"--tcp-rtu 1502 --device /dev/ttyS0", false, 0, 0},
        {"--tcp 65536", false, 0, 0},
        {"--tcp 1502 --mode ascii", false, 0, 0},
        {"--pty /tmp/drive", true, -1, 0},
    };
    for (const Case& c : cases) {
        SimOptions options;
        QString error;
        const QStringList arguments = QStringList{QStringLiteral("torvane-drivesim")} +
                                      QString::fromLatin1(c.arguments).split(QLatin1Char(' '));
        EXPECT_EQ(options.parse(arguments, &error), c.ok) << c.arguments;
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty()) << c.arguments;
            continue;
        }
        EXPECT_EQ(options.tcpFraming, c.framing) << c.arguments;
        EXPECT_EQ(options.tcpPort, c.port) << c.arguments;
    }
}
