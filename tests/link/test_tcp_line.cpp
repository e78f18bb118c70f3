// A link on a TCP line: the settings store keeps the line beside the serial settings, and a
// line that cannot be connected ends OFFLINE with one message naming the host and the cause,
// without Connect waiting for the network.
#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/connection_settings.h"
#include "link/drive_link.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "modbus/serial_line.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"

#include <QFile>
#include <QHostAddress>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// A port of 127.0.0.1 where nobody listens any more.
int refusedPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

#ifdef Q_OS_LINUX
// A listening socket whose one place in the queue is taken: further connections are never
// accepted, as with a host that does not answer, without depending on any network beyond
// the loopback.
class NeverAccepting {
public:
    NeverAccepting() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_filler.connectToHost(QHostAddress::LocalHost, ntohs(address.sin_port));
        if (m_filler.waitForConnected(2000))
            m_port = ntohs(address.sin_port);
    }
    ~NeverAccepting() {
        if (m_listener >= 0)
            ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    QTcpSocket m_filler;
};
#endif

class TcpLineTest : public ::testing::Test {
protected:
    ConnectionSettings tcpLine(const QString& host, int port, int timeout = 1000) const {
        ConnectionSettings s;
        s.line = ConnectionSettings::Tcp;
        s.tcpHost = host;
        s.tcpPort = port;
        s.tcpFraming = ConnectionSettings::RtuOverTcp;
        s.protocolMode = 0;
        s.timeout = timeout;
        s.slaveAddress = 9;
        return s;
    }

    QTemporaryDir dir;
    RegisterMap map;
    SchemaDocument doc;
    MessageRecorder messages;
};

struct FailureCase {
    const char* what;
    QString host;
    int port;
    int timeout;
    QString message;
};

TEST_F(TcpLineTest, ALineThatCannotBeConnectedEndsOfflineWithOneMessageNamingTheCause) {
    const int refused = refusedPort();
    ASSERT_GT(refused, 0);
    std::vector<FailureCase> cases = {
        {"refused", "127.0.0.1", refused, 1000,
         QStringLiteral("Не удалось соединиться с 127.0.0.1:%1: соединение отклонено.")
             .arg(refused)},
        // The reserved top-level domain never resolves; the time-out leaves a slow resolver
        // time to say so.
        {"no such name", "drive.invalid", 502, 10000,
         "Не удалось соединиться с drive.invalid:502: имя не найдено."},
    };
#ifdef Q_OS_LINUX
    NeverAccepting silent;
    ASSERT_GT(silent.port(), 0);
    cases.push_back({"never accepted", "127.0.0.1", silent.port(), 300,
                     QStringLiteral("Не удалось соединиться с 127.0.0.1:%1: нет ответа за 300 мс.")
                         .arg(silent.port())});
#endif
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        DriveLink link(&map, &doc, SchemaType::Vic);
        link.setSettings(tcpLine(c.host, c.port, c.timeout));
        link.connectDrive();
        // Connect has returned before the network answered.
        EXPECT_EQ(link.stateText(), "CONNECTING");
        EXPECT_TRUE(messages.entries.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return link.stateText() == "OFFLINE"; }, c.timeout + 5000));
        ASSERT_TRUE(waitUntil([&] { return !messages.entries.isEmpty(); }, 2000));
        // Nothing else follows: neither the lost line nor the unanswered identification.
        EXPECT_FALSE(waitUntil([&] { return messages.entries.size() > 1; }, 500));
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_FALSE(link.master()->isPortOpen());
    }
}

#ifdef Q_OS_LINUX
// "Разъединиться с ПЧ" while the connection is still being made: OFFLINE at once, and neither
// a message nor a late identification follows.
TEST_F(TcpLineTest, DisconnectWhileConnectingEndsQuietly) {
    NeverAccepting silent;
    ASSERT_GT(silent.port(), 0);
    DriveLink link(&map, &doc, SchemaType::Vic);
    link.setSettings(tcpLine("127.0.0.1", silent.port(), 300));
    link.connectDrive();
    ASSERT_EQ(link.stateText(), "CONNECTING");
    link.disconnectDrive();
    EXPECT_EQ(link.stateText(), "OFFLINE");
    EXPECT_FALSE(waitUntil([&] { return !messages.entries.isEmpty(); }, 800));
    EXPECT_EQ(link.stateText(), "OFFLINE");
    EXPECT_FALSE(link.master()->isPortOpen());
}
#endif

TEST_F(TcpLineTest, ConnectWithoutAHostSaysSoAndKeepsTheSerialPortClosed) {
    DriveLink link(&map, &doc, SchemaType::Vic);
    link.setSettings(tcpLine(QString(), 502));
    link.connectDrive();
    EXPECT_EQ(messages.texts(), QStringList{"Не удалось установить соединение"});
    EXPECT_EQ(link.stateText(), "OFFLINE");
    EXPECT_FALSE(link.master()->isPortOpen());
}

// What Connect gave the master is stored with the serial settings and read back: the TCP
// framing does not take the place of the serial protocol mode.
TEST_F(TcpLineTest, TheStoreKeepsTheLineTheMasterWasGiven) {
    const int refused = refusedPort();
    ASSERT_GT(refused, 0);
    ConnectionSettings chosen = tcpLine("127.0.0.1", refused);
    DriveLink link(&map, &doc, SchemaType::Vic);
    link.setSettings(chosen);
    link.connectDrive();
    ASSERT_TRUE(waitUntil([&] { return !messages.entries.isEmpty(); }, 5000));

    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    store.beginGroup("W");
    link.saveSettings(store);
    EXPECT_EQ(store.value("Mbaxp1.Line").toInt(), 1);
    EXPECT_EQ(store.value("Mbaxp1.Host").toString(), "127.0.0.1");
    EXPECT_EQ(store.value("Mbaxp1.TcpPort").toInt(), refused);
    EXPECT_EQ(store.value("Mbaxp1.TcpFraming").toInt(), 1);
    EXPECT_EQ(store.value("Mbaxp1.ProtocolMode").toInt(), 0);

    DriveLink reopened(&map, &doc, SchemaType::Vic);
    reopened.restoreSettings(store);
    EXPECT_TRUE(reopened.master()->isTcp());
    reopened.loadSettingsFromMaster();
    chosen.refreshPeriod = 500; // never stored
    EXPECT_TRUE(reopened.settings() == chosen);
}

// Stores written before there was a TCP line, and damaged ones, give a serial line.
TEST_F(TcpLineTest, AStoreWithoutAUsableTcpLineIsASerialOne) {
    const struct {
        const char* what;
        QByteArray keys;
        bool tcp;
        int tcpPort, framing, protocolMode;
    } cases[] = {
        {"older store", "Mbaxp1.ProtocolMode=0\n", false, 502, 0, 0},
        {"serial line with a host kept",
         "Mbaxp1.Line=0\nMbaxp1.Host=gw\nMbaxp1.TcpPort=1502\nMbaxp1.TcpFraming=1\n", false, 1502,
         1, 1},
        {"TCP without a host", "Mbaxp1.Line=1\nMbaxp1.TcpPort=502\n", false, 502, 0, 1},
        {"TCP to a bad host", "Mbaxp1.Line=1\nMbaxp1.Host=a b\n", false, 502, 0, 1},
        {"TCP, Modbus TCP", "Mbaxp1.Line=1\nMbaxp1.Host=gw\nMbaxp1.ProtocolMode=0\n", true, 502, 0,
         0},
        {"TCP, port and framing out of range",
         "Mbaxp1.Line=1\nMbaxp1.Host=gw\nMbaxp1.TcpPort=70000\nMbaxp1.TcpFraming=5\n", true, 65535,
         1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QString::fromLatin1(c.what) + ".ini");
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("[W]\n" + c.keys);
        }
        QSettings store(file, QSettings::IniFormat);
        store.beginGroup("W");
        DriveLink link(&map, &doc, SchemaType::Vic);
        link.restoreSettings(store);
        link.loadSettingsFromMaster();
        const ConnectionSettings& s = link.settings();
        EXPECT_EQ(link.master()->isTcp(), c.tcp);
        EXPECT_EQ(s.line, c.tcp ? ConnectionSettings::Tcp : ConnectionSettings::SerialPort);
        EXPECT_EQ(s.tcpPort, c.tcpPort);
        EXPECT_EQ(s.tcpFraming, c.framing);
        EXPECT_EQ(s.protocolMode, c.protocolMode);
        if (c.tcp) {
            EXPECT_EQ(link.master()->protocolMode(), c.framing == 0 ? 2 : 0)
                << "the master frames as the TCP line says";
        }
    }
}

} // namespace

namespace {

// A link that was up over TCP and whose peer went away (the gateway closed, the drive's
// option restarted): the message names the host and the cause, as a refused connect does,
// whether a request was waiting or the link was idle.
TEST(TcpLinkLost, APeerThatClosesAnEstablishedLinkIsNamedWithItsCause) {
    for (const bool transferRunning : {false, true}) {
        SCOPED_TRACE(transferRunning ? "during a receive" : "while idle");
        SchemaLink w;
        QString error;
        ASSERT_TRUE(w.setUp(SchemaType::Vic, 4, &error)) << error.toStdString();
        DriveSimProcess::Config config;
        config.tcpFraming = SerialLine::Tcp;
        DriveSimProcess tcpDrive(config);
        ASSERT_TRUE(tcpDrive.start(&error)) << error.toStdString();
        w.changeSettings([&](ConnectionSettings& s) {
            s.line = ConnectionSettings::Tcp;
            s.tcpHost = "127.0.0.1";
            s.tcpPort = tcpDrive.tcpPort();
            s.tcpFraming = ConnectionSettings::ModbusTcp;
            s.timeout = 1000;
        });
        ASSERT_TRUE(w.connectAndWait());
        MessageRecorder messages;
        if (transferRunning) {
            tcpDrive.ok("fault delay 100");
            w.transfer->receiveAll(false);
            ASSERT_TRUE(w.transfer->isRunning());
        }
        tcpDrive.kill();
        ASSERT_TRUE(waitUntil([&] { return !w.link->isOnline(); }, 5000));
        ASSERT_TRUE(waitUntil([&] { return !messages.entries.isEmpty(); }, 2000));
        EXPECT_FALSE(waitUntil([&] { return messages.entries.size() > 1; }, 300));
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Связь с 127.0.0.1:%1 потеряна: соединение закрыто "
                                             "другой стороной.")
                                  .arg(tcpDrive.tcpPort())});
        EXPECT_FALSE(w.transfer->isRunning());
        w.tearDown();
    }
}

} // namespace
