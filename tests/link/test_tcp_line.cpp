// A link on a TCP line: the settings store keeps the line beside the serial settings.
#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/connection_settings.h"
#include "link/drive_link.h"
#include "link/modbus/modbus_master.h"
#include "message_recorder.h"
#include "support/schema_link.h"

#include <QFile>
#include <QHostAddress>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
