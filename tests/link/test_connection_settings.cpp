// A link's connection settings are its own: what its window's dialog stores, what Connect gives
// its master, the refresh period its requests carry, and what the window's settings store keeps
// under the names the program has always written.
#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/connection_settings.h"
#include "link/drive_link.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "support/schema_link.h"
#include "support/two_links.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The names a settings file holds for one window, older ones included.
const QStringList storedNames = {"Connect_SlaveID",   "Mbaxp1.BaudRate",     "Mbaxp1.Connection",
                                 "Mbaxp1.DataBits",   "Mbaxp1.Host",         "Mbaxp1.Line",
                                 "Mbaxp1.Parity",     "Mbaxp1.ProtocolMode", "Mbaxp1.StopBits",
                                 "Mbaxp1.TcpFraming", "Mbaxp1.TcpPort",      "Mbaxp1.Timeout"};

QString describe(const ConnectionSettings& s) {
    return QStringLiteral("port %1 baud %2 mode %3 data %4 parity %5 stop %6 timeout %7 "
                          "refresh %8 slave %9")
        .arg(s.port)
        .arg(s.baudIndex)
        .arg(s.protocolMode)
        .arg(s.dataBits)
        .arg(s.parity)
        .arg(s.stopBits)
        .arg(s.timeout)
        .arg(s.refreshPeriod)
        .arg(s.slaveAddress);
}

// A link without a drive, and a settings file of the test's own.
class StoredLinkSettingsTest : public ::testing::Test {
protected:
    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.ini")); }
    void writeSettingsFile(const QByteArray& text) const {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir;
    RegisterMap map;
    SchemaDocument doc;
    DriveLink link{&map, &doc, SchemaType::Vic};
    MessageRecorder messages;
};

TEST_F(StoredLinkSettingsTest, AnOlderSettingsFileIsReadIntoTheMasterAndThenShown) {
    writeSettingsFile("[TSchemaForm]\n"
                      "Mbaxp1.BaudRate=5\n"
                      "Mbaxp1.Connection=3\n"
                      "Mbaxp1.DataBits=0\n"
                      "Mbaxp1.Parity=2\n"
                      "Mbaxp1.ProtocolMode=0\n"
                      "Mbaxp1.StopBits=0\n"
                      "Mbaxp1.Timeout=700\n"
                      "Connect_SlaveID=12\n");
    QSettings store(settingsFile(), QSettings::IniFormat);
    store.beginGroup("TSchemaForm");
    link.restoreSettings(store);
    const ModbusMaster* m = link.master();
    EXPECT_EQ(QVector<int>({m->connection(), m->baudRate(), m->protocolMode(), m->dataBits(),
                            m->parity(), m->stopBits(), m->timeout()}),
              QVector<int>({3, 5, 0, 0, 2, 0, 700}));
    EXPECT_EQ(link.settings().slaveAddress, 12);

    // The window is shown.
    link.loadSettingsFromMaster();
    ConnectionSettings expected;
    expected.port = 3;
    expected.baudIndex = 5;
    expected.protocolMode = 0;
    expected.dataBits = 0;
    expected.parity = 2;
    expected.stopBits = 0;
    expected.timeout = 700;
    expected.refreshPeriod = 500;
    expected.slaveAddress = 12;
    EXPECT_EQ(describe(link.settings()), describe(expected));
    EXPECT_EQ(link.engine()->refreshPeriod(), 500);
}

TEST_F(StoredLinkSettingsTest, DamagedOrMissingValuesLeaveTheDefaults) {
    writeSettingsFile("[W]\n"
                      "Mbaxp1.BaudRate=fast\n"
                      "Mbaxp1.Connection=12\n"
                      "Mbaxp1.Timeout=700\n"
                      "Connect_SlaveID=999\n");
    QSettings store(settingsFile(), QSettings::IniFormat);
    store.beginGroup("W");
    link.restoreSettings(store);
    link.loadSettingsFromMaster();
    ConnectionSettings expected;
    expected.timeout = 700;
    expected.refreshPeriod = 500;
    expected.slaveAddress = 247;
    EXPECT_EQ(describe(link.settings()), describe(expected));

    store.endGroup();
    store.beginGroup("Nothing");
    link.restoreSettings(store);
    EXPECT_EQ(link.settings().slaveAddress, 1);
}

// What the dialog stored goes to the master only at Connect; until then the store keeps the
// master's settings, and always the stored slave address.
TEST_F(StoredLinkSettingsTest, TheStoreKeepsWhatTheMasterWasLastGivenAndTheSlaveAddress) {
    ConnectionSettings chosen;
    chosen.port = 4;
    chosen.baudIndex = 9;
    chosen.protocolMode = 0;
    chosen.dataBits = 0;
    chosen.parity = 1;
    chosen.stopBits = 0;
    chosen.timeout = 2500;
    chosen.refreshPeriod = 200;
    chosen.slaveAddress = 33;
    link.setSettings(chosen);
    EXPECT_EQ(link.engine()->refreshPeriod(), 200) << "the refresh period needs no Connect";

    QSettings store(settingsFile(), QSettings::IniFormat);
    store.beginGroup("BeforeConnect");
    link.saveSettings(store);
    QStringList keys = store.childKeys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, storedNames);
    EXPECT_EQ(store.value("Mbaxp1.Connection").toInt(), 1);
    EXPECT_EQ(store.value("Mbaxp1.Timeout").toInt(), 1000);
    EXPECT_EQ(store.value("Connect_SlaveID").toInt(), 33);
    store.endGroup();

    // Connect gives the master every value, also when the port then does not open.
    qputenv("TORVANE_PORT4", dir.filePath(QStringLiteral("no-such-device")).toLocal8Bit());
    link.connectDrive();
    EXPECT_EQ(messages.texts(), QStringList{"Не удалось установить соединение"});
    store.beginGroup("AfterConnect");
    link.saveSettings(store);
    store.endGroup();

    DriveLink reopened(&map, &doc, SchemaType::Vic);
    store.beginGroup("AfterConnect");
    reopened.restoreSettings(store);
    reopened.loadSettingsFromMaster();
    chosen.refreshPeriod = 500; // never stored
    EXPECT_EQ(describe(reopened.settings()), describe(chosen));
}

// A link that connected with the other window's settings would meet the wrong drive type and
// be refused.
using TwoLinksTest = TwoLinks<SchemaLink>;

TEST_F(TwoLinksTest, EachConnectsWithItsOwnPortAndSlaveAddress) {
    EXPECT_EQ(a.link->settings().port, 1) << "the other link's settings reached this one";
    EXPECT_EQ(a.link->settings().slaveAddress, 3);
    ASSERT_TRUE(a.connectAndWait()) << messages.texts().join(" | ").toStdString();
    ASSERT_TRUE(b.connectAndWait()) << messages.texts().join(" | ").toStdString();
    EXPECT_TRUE(a.link->isOnline());
    EXPECT_TRUE(a.doc.value("HardRelease").startsWith("VIC-032"));
    EXPECT_TRUE(b.doc.value("HardRelease").startsWith("SIO-016"));
    EXPECT_EQ(a.link->engine()->slave(), 3);
    EXPECT_EQ(b.link->engine()->slave(), 7);
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
}

} // namespace
