// Each schema window has connection settings of its own: "Настройка соединения" edits the
// active window's, Connect uses them, and they are kept per schema file, so that two windows on
// two drives keep them apart and a schema reopened later finds its own again.
#include "core/settings_store.h"
#include "gui/windows/connection_dialog.h"
#include "gui/windows/link_settings_store.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "link/drive_link.h"
#include "support/app_fixture.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// The text covers port, slave address, refresh period and serial mode alone. Two settings that
// differ in baud rate, parity, timeout or the TCP fields give the same string, so a test that
// cares about those has to compare the fields themselves, as the TCP test does.
std::string describe(const ConnectionSettings& s) {
    return QStringLiteral("port %1 slave %2 refresh %3 mode %4")
        .arg(s.port)
        .arg(s.slaveAddress)
        .arg(s.refreshPeriod)
        .arg(s.protocolMode)
        .toStdString();
}

// Expected values go through the overload above, so both sides of a comparison share one format:
// describe(1, 1, 500) gives "port 1 slave 1 refresh 500 mode 1". The default mode of 1 is what a
// window reports until something selects RTU, which is mode 0.
std::string describe(int port, int slave, int refresh, int mode = 1) {
    ConnectionSettings s;
    s.port = port;
    s.slaveAddress = slave;
    s.refreshPeriod = refresh;
    s.protocolMode = mode;
    return describe(s);
}

// Tests change settings through the real dialog and then look at two places: the window's link,
// for what is in force now, and the store, for what a later window will find. The two can differ,
// since Ok changes the link at once while the store is checked after the window has closed.
class LinkSettingsTest : public AppTest {
protected:
    // "Настройка соединения" on the window, made active; edit fills the dialog and closes it.
    // Gives what the dialog showed when it opened.
    ConnectionSettings throughDialog(MainWindow& main, SchemaWindow* form,
                                     const std::function<void(ConnectionDialog&)>& edit) {
        // The action takes no window argument, so activating the sub-window is what picks whose
        // settings the dialog edits.
        main.mdiArea()->setActiveSubWindow(form->subWindow());
        ConnectionSettings shown;
        int opened = 0;
        onDialog<ConnectionDialog>([&](ConnectionDialog& d) {
            // Counting the openings catches an action that did nothing, which would otherwise
            // return default settings that look like a real answer.
            ++opened;
            // Read before edit runs, because edit overwrites these same fields.
            shown = d.fields();
            edit(d);
            // An outcome other than Cancelled counts as accepted, so Ok and Connect share this
            // path.
            return d.outcome() == ConnectionDialog::Cancelled ? int(QDialog::Rejected)
                                                              : int(QDialog::Accepted);
        });
        main.connectionSettingsAction->trigger();
        // The hook refers to locals of this call, so it must be gone before they are.
        clearDialogHook();
        EXPECT_EQ(opened, 1);
        return shown;
    }
    // The returned edit holds copies of the numbers and can outlive this call. The port list
    // counts from 0, so port 3 is index 2. Without a refresh argument the box keeps the value the
    // dialog opened with.
    static std::function<void(ConnectionDialog&)> store(int port, int slave, int refresh = -1) {
        return [=](ConnectionDialog& d) {
            d.portBox()->setCurrentIndex(port - 1);
            d.slaveBox()->setValue(slave);
            if (refresh > 0)
                d.refreshBox()->setValue(refresh);
            // Ok keeps the settings without connecting, so windows edited this way are still
            // offline.
            d.okPressed();
        };
    }
    // Closes the window, saving its schema first when it changed (the drive's identification
    // is written into it).
    void close(MainWindow& main, SchemaWindow* form) {
        // save() works on the active window, so the one being closed has to be active first.
        main.mdiArea()->setActiveSubWindow(form->subWindow());
        if (form->isModified()) {
            // A failed ASSERT leaves this helper but not the test that called it; the test goes on
            // to its next line.
            ASSERT_TRUE(main.save());
        }
        ASSERT_TRUE(form->subWindow()->close());
        // Objects handed to deleteLater() wait for an event loop that the test does not run.
        // Sending the events here finishes the deletion, so treat form as gone once this returns
        // and take its path beforehand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The store is opened anew for each read. A missing key gives an invalid QVariant, which the
    // tests use to tell "not written" from a written value.
    static QVariant stored(const QString& group, const QString& key) {
        return SettingsStore::open()->value(group + QLatin1Char('/') + key);
    }
    static QVariant storedFor(const QString& schemaFile, const QString& key) {
        return stored(LinkSettingsStore::groupOf(schemaFile), key);
    }
    // Reads the link directly, so checking a window does not open a dialog or change which window
    // is active.
    static std::string settingsOf(SchemaWindow* form) { return describe(form->link()->settings()); }
};

TEST(LinkSettingsStore, OneGroupPerSchemaFileHoweverItsPathIsWritten) {
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    const QString a = base + "/a.xml";
    const QString b = base + "/b.xml";
    QFile(a).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir(base).mkdir("sub"));
    ASSERT_TRUE(QFile::link(a, base + "/link.xml"));

    const QString group = LinkSettingsStore::groupOf(a);
    static const QRegularExpression stored(QStringLiteral("^Schemas/[0-9a-f]{40}$"));
    EXPECT_TRUE(stored.match(group).hasMatch()) << group.toStdString();
    EXPECT_EQ(LinkSettingsStore::groupOf(base + "/sub/../a.xml"), group);
    EXPECT_EQ(LinkSettingsStore::groupOf(base + "/link.xml"), group);
    const QString groupB = LinkSettingsStore::groupOf(b);
    EXPECT_NE(groupB, group);
    QFile(b).open(QIODevice::WriteOnly);
    EXPECT_EQ(LinkSettingsStore::groupOf(b), groupB)
        << "a schema's group changed once it was saved";
}

// Ok, Отмена and the refresh period, window by window; then the store after closing and the
// windows of the reopened schemas.
TEST_F(LinkSettingsTest, TwoWindowsKeepTheirOwnSettingsThroughTheDialog) {
    auto main = makeMainWindow();
    // Both schemas have the same type and size, so nothing but the file tells their settings
    // apart.
    const QString pathA = folder.writeSchema("a.xml", 2, 4);
    const QString pathB = folder.writeSchema("b.xml", 2, 4);
    SchemaWindow* a = main->openSchema(pathA);
    SchemaWindow* b = main->openSchema(pathB);
    ASSERT_TRUE(a && b);

    EXPECT_EQ(describe(throughDialog(*main, a, store(3, 12, 200))), describe(1, 1, 500))
        << "a shown window's dialog opens on its master's settings and 500 ms";
    EXPECT_EQ(settingsOf(a), describe(3, 12, 200));
    // The engine has its own copy of the period, so it is checked apart from the settings: 200
    // must have reached the running engine and not just the link.
    EXPECT_EQ(a->link()->engine()->refreshPeriod(), 200);
    EXPECT_EQ(settingsOf(b), describe(1, 1, 500));
    EXPECT_EQ(b->link()->engine()->refreshPeriod(), 500) << "the other window's period changed";

    // No refresh is given here, so b keeps 500 although a was just set to 200.
    EXPECT_EQ(describe(throughDialog(*main, b, store(5, 40))), describe(1, 1, 500));
    EXPECT_EQ(settingsOf(b), describe(5, 40, 500));
    EXPECT_EQ(settingsOf(a), describe(3, 12, 200));

    const ConnectionSettings shown = throughDialog(*main, a, [](ConnectionDialog& d) {
        // Index 6 is port 7. None of these three values is used elsewhere in the test, so a leak
        // from the cancelled dialog would be recognisable.
        d.portBox()->setCurrentIndex(6);
        d.slaveBox()->setValue(99);
        d.refreshBox()->setValue(20);
        d.reject();
    });
    // Activated again (a maximised sub-window is shown anew), the window keeps what Ok stored.
    EXPECT_EQ(describe(shown), describe(3, 12, 200)) << "the dialog opens on what Ok stored";
    EXPECT_EQ(settingsOf(a), describe(3, 12, 200)) << "Отмена stored something";
    EXPECT_EQ(a->link()->engine()->refreshPeriod(), 200);
    EXPECT_EQ(settingsOf(b), describe(5, 40, 500));

    // Never connected: each schema keeps its master's port and its own slave address.
    close(*main, a);
    close(*main, b);
    // Window a held port 3 and slave 12 when it closed. Slave 12 reaches its group, while the
    // stored port is still 1, because Ok without a connection does not make the port permanent.
    EXPECT_EQ(storedFor(pathA, "Connect_SlaveID").toInt(), 12);
    EXPECT_EQ(storedFor(pathA, "Mbaxp1.Connection").toInt(), 1);
    EXPECT_EQ(storedFor(pathB, "Connect_SlaveID").toInt(), 40);
    // Closing the windows must leave the shared group without a slave address, or schemas that
    // have no group yet would inherit it.
    EXPECT_FALSE(stored(LinkSettingsStore::sharedGroup(), "Connect_SlaveID").isValid());

    a = main->openSchema(pathA);
    b = main->openSchema(pathB);
    ASSERT_TRUE(a && b);
    // Before closing, a was at port 3, slave 12, 200 ms. Reopened it is at 1, 12, 500: the slave
    // address comes back, the port and the refresh period do not.
    EXPECT_EQ(settingsOf(a), describe(1, 12, 500));
    EXPECT_EQ(settingsOf(b), describe(1, 40, 500));
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

// Two drives of different types behind two ports at two addresses: a window connected with
// the other's settings would meet the wrong drive and be refused.
TEST_F(LinkSettingsTest, TwoWindowsOnTwoDrivesFindTheirOwnAgainAfterReopening) {
    folder.useDeliveredSysFiles();
    // The simulators differ in type, size and address, so reaching the wrong one cannot pass for
    // success.
    DriveSimProcess::Config vic;
    vic.type = "VIC";
    vic.size = 4;
    vic.address = 3;
    DriveSimProcess::Config sio;
    sio.type = "SIO";
    sio.size = 2;
    sio.address = 7;
    DriveSimProcess driveA(vic);
    DriveSimProcess driveB(sio);
    QString error;
    ASSERT_TRUE(driveA.start(&error)) << error.toStdString();
    ASSERT_TRUE(driveB.start(&error)) << error.toStdString();
    // These numbers must match the ones given to connectTo below: port 1 leads to the VIC drive at
    // address 3, port 2 to the SIO drive at address 7.
    driveA.usePort(1);
    driveB.usePort(2);

    auto main = makeMainWindow();
    // Connecting finishes through the event loop, so the tests poll for it and give up after ten
    // seconds.
    const auto online = [&](SchemaWindow* form) {
        return waitUntil([form] { return form->isOnline(); }, 10000);
    };
    const auto connectTo = [](int port, int slave) {
        return [=](ConnectionDialog& d) {
            d.portBox()->setCurrentIndex(port - 1);
            // A window starts in mode 1, while these drives are reached in RTU, so the mode has to
            // be chosen before connecting.
            d.modeBox()->setCurrentText("RTU");
            d.slaveBox()->setValue(slave);
            d.connectPressed();
        };
    };

    SchemaWindow* a = newSchemaThroughDialog(*main, SchemaType::Vic, 4, "Привод А");
    // Saved before connecting, so the schema already has its file when the connection settings are
    // first used.
    ASSERT_TRUE(a && main->save());
    throughDialog(*main, a, connectTo(1, 3));
    ASSERT_TRUE(online(a)) << recorder.texts().join('|').toStdString();
    SchemaWindow* b = newSchemaThroughDialog(*main, SchemaType::Sio, 2, "Привод Б");
    ASSERT_TRUE(b && main->save());
    throughDialog(*main, b, connectTo(2, 7));
    ASSERT_TRUE(online(b)) << recorder.texts().join('|').toStdString();
    // Connecting b must not take a offline; each window runs a link of its own.
    EXPECT_TRUE(a->isOnline());
    EXPECT_TRUE(a->schemaValue("HardRelease").startsWith("VIC-032"));
    EXPECT_TRUE(b->schemaValue("HardRelease").startsWith("SIO-016"));

    // Copied out now, since the windows are gone after close().
    const QString pathA = a->path();
    const QString pathB = b->path();
    close(*main, a);
    close(*main, b);

    // Reopened, each window's dialog shows its own port, framing and address, and
    // "Соединиться с ПЧ" as shown finds its drive.
    const struct {
        QString path;
        int port, slave;
        // Opened in the reverse order, b first, so that settings handed out by order of opening
        // would go to the wrong schema.
        const char* release;
    } reopened[] = {{pathB, 2, 7, "SIO-016"}, {pathA, 1, 3, "VIC-032"}};
    for (const auto& r : reopened) {
        SchemaWindow* form = main->openSchema(r.path);
        ASSERT_NE(form, nullptr);
        const ConnectionSettings shown =
            throughDialog(*main, form, [](ConnectionDialog& d) { d.connectPressed(); });
        // Unlike the Ok-only test, the port survives here because both windows had connected. Mode
        // 0 is the RTU chosen earlier, and 500 ms was never changed.
        EXPECT_EQ(describe(shown), describe(r.port, r.slave, 500, 0)) << r.release;
        ASSERT_TRUE(online(form)) << r.release << recorder.texts().join('|').toStdString();
        EXPECT_TRUE(form->schemaValue("HardRelease").startsWith(r.release));
    }
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

// A schema connected through a gateway finds its TCP line again when reopened: the dialog shows
// it, and "Соединиться с ПЧ" as shown reaches the drive.
TEST_F(LinkSettingsTest, ATcpLineIsKeptWithTheSchema) {
    folder.useDeliveredSysFiles();
    DriveSimProcess::Config config;
    config.tcpFraming = 0; // RTU over TCP
    config.address = 6;
    DriveSimProcess drive(config);
    QString error;
    ASSERT_TRUE(drive.start(&error)) << error.toStdString();
    auto main = makeMainWindow();
    const auto online = [&](SchemaWindow* form) {
        return waitUntil([form] { return form->isOnline(); }, 10000);
    };

    SchemaWindow* form = newSchemaThroughDialog(*main, SchemaType::Vic, 4, "За шлюзом");
    ASSERT_TRUE(form && main->save());
    throughDialog(*main, form, [&](ConnectionDialog& d) {
        // The enumerators serve as list indices here, so their order must match the entries of the
        // box.
        d.lineBox()->setCurrentIndex(ConnectionSettings::Tcp);
        d.hostEdit()->setText("127.0.0.1");
        // The port is asked of the running drive instead of being fixed in the test, so it has to
        // be read after start().
        d.tcpPortBox()->setValue(drive.tcpPort());
        d.tcpFramingBox()->setCurrentIndex(ConnectionSettings::RtuOverTcp);
        d.slaveBox()->setValue(6);
        d.connectPressed();
    });
    ASSERT_TRUE(online(form)) << recorder.texts().join('|').toStdString();
    const QString path = form->path();
    close(*main, form);
    // The stored 1 stands for the TCP line.
    EXPECT_EQ(storedFor(path, "Mbaxp1.Line").toInt(), 1);
    EXPECT_EQ(storedFor(path, "Mbaxp1.Host").toString(), "127.0.0.1");
    EXPECT_EQ(storedFor(path, "Mbaxp1.TcpPort").toInt(), drive.tcpPort());

    form = main->openSchema(path);
    ASSERT_NE(form, nullptr);
    const ConnectionSettings shown =
        throughDialog(*main, form, [](ConnectionDialog& d) { d.connectPressed(); });
    EXPECT_EQ(shown.line, ConnectionSettings::Tcp);
    EXPECT_EQ(shown.tcpHost, "127.0.0.1");
    EXPECT_EQ(shown.tcpPort, drive.tcpPort());
    EXPECT_EQ(shown.tcpFraming, ConnectionSettings::RtuOverTcp);
    EXPECT_EQ(shown.slaveAddress, 6);
    // The framing used over TCP and the serial mode are separate fields. Connecting with RTU
    // framing must leave the serial mode at 1.
    EXPECT_EQ(shown.protocolMode, 1) << "the serial port's mode was lost";
    ASSERT_TRUE(online(form)) << recorder.texts().join('|').toStdString();
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

// The one group every window shared before: a schema without a group of its own starts from
// it, its own group wins over it, and it is never written.
TEST_F(LinkSettingsTest, ASchemaWithoutItsOwnGroupStartsFromTheSharedOne) {
    const struct {
        const char* what;
        bool shared;
        bool own;
        int port, slave;
    } cases[] = {
        {"neither: the defaults", false, false, 1, 1},
        {"the shared group only", true, false, 3, 12},
        {"its own group only", false, true, 5, 40},
        {"both: its own", true, true, 5, 40},
    };
    // One main window serves all four cases while the store changes underneath, so openSchema()
    // has to read the store afresh each time.
    auto main = makeMainWindow();
    const QString path = folder.writeSchema("a.xml", 2, 4);
    const QString shared = LinkSettingsStore::sharedGroup();
    const QString own = LinkSettingsStore::groupOf(path);
    for (const auto& c : cases) {
        {
            // The inner scope ends this store object before the window opens and reads the same
            // groups.
            auto settings = SettingsStore::open();
            settings->remove(shared);
            // Closing the window in the previous case wrote the schema's own group. Left in place,
            // it would turn "the shared group only" into "both".
            settings->remove(own);
            if (c.shared) {
                // The two groups use different numbers, 3 and 12 against 5 and 40, so the result
                // shows which one was read.
                settings->setValue(shared + "/Mbaxp1.Connection", 3);
                settings->setValue(shared + "/Connect_SlaveID", 12);
            }
            if (c.own) {
                settings->setValue(own + "/Mbaxp1.Connection", 5);
                settings->setValue(own + "/Connect_SlaveID", 40);
            }
        }
        SchemaWindow* form = main->openSchema(path);
        ASSERT_NE(form, nullptr) << c.what;
        EXPECT_EQ(settingsOf(form), describe(c.port, c.slave, 500)) << c.what;
        close(*main, form);
        // Closing writes the slave address the window started with, even when it came from the
        // shared group: in the second case 12 now also stands in the schema's own group.
        EXPECT_EQ(storedFor(path, "Connect_SlaveID").toInt(), c.slave) << c.what;
        // A missing key reads as an empty string, so one comparison covers both "still 12" and
        // "still absent".
        EXPECT_EQ(stored(shared, "Connect_SlaveID").toString(), c.shared ? "12" : "") << c.what;
    }
}

TEST_F(LinkSettingsTest, ANewSchemaStartsFromTheSharedGroupAndKeepsItsOwnOnceSaved) {
    {
        auto settings = SettingsStore::open();
        settings->setValue(LinkSettingsStore::sharedGroup() + "/Mbaxp1.Connection", 3);
        settings->setValue(LinkSettingsStore::sharedGroup() + "/Connect_SlaveID", 12);
    }
    auto main = makeMainWindow();
    SchemaWindow* form = newSchemaThroughDialog(*main, SchemaType::Vic, 4, "Новый привод");
    ASSERT_NE(form, nullptr);
    // The dialog opens on the seeded 3 and 12; pressing Ok then moves the window to port 4 and
    // slave 20.
    EXPECT_EQ(describe(throughDialog(*main, form, store(4, 20))), describe(3, 12, 500));
    const QString path = form->path();
    close(*main, form);
    EXPECT_EQ(storedFor(path, "Connect_SlaveID").toInt(), 20);
    EXPECT_EQ(stored(LinkSettingsStore::sharedGroup(), "Connect_SlaveID").toInt(), 12);

    SchemaWindow* reopened = main->openSchema(path);
    ASSERT_NE(reopened, nullptr);
    // Slave 20 was kept from Ok. Port 4 was not, as the window never connected, so the port is
    // again the 3 it began with.
    EXPECT_EQ(settingsOf(reopened), describe(3, 20, 500));
}

TEST_F(LinkSettingsTest, SaveAsTakesTheWindowsSettingsToTheNewName) {
    auto main = makeMainWindow();
    const QString pathA = folder.writeSchema("a.xml", 2, 4);
    const QString pathB = folder.dataFile("b.xml");
    SchemaWindow* form = main->openSchema(pathA);
    ASSERT_NE(form, nullptr);
    throughDialog(*main, form, store(2, 21));
    // The answer has to be queued before saveAs() asks for a file name.
    files.saveAnswers << pathB;
    ASSERT_TRUE(main->saveAs());
    close(*main, form);
    EXPECT_EQ(storedFor(pathB, "Connect_SlaveID").toInt(), 21);
    // Slave 21 was set while the window still belonged to a.xml. That it is missing here shows Ok
    // alone writes nothing to the store; the address is written later, under the name the window
    // has by then.
    EXPECT_FALSE(storedFor(pathA, "Connect_SlaveID").isValid());

    SchemaWindow* b = main->openSchema(pathB);
    SchemaWindow* a = main->openSchema(pathA);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->link()->settings().slaveAddress, 21);
    EXPECT_EQ(a->link()->settings().slaveAddress, 1);
}

// The line a script gives the program for one run, as "key=value" words over the window's
// settings; a word that is not understood leaves the whole line out.
TEST(RunLine, WordsSetTheirFieldsAndAnythingElseIsRefused) {
    ConnectionSettings base;
    // No word in the line sets a timeout, so 700 coming through shows that fields left out are
    // taken from base.
    base.timeout = 700;
    const std::optional<ConnectionSettings> all = SchemaWindow::runLine(
        "port=3 mode=rtu baud=9600 data-bits=7 parity=even stop-bits=1 address=5", base);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->port, 3);
    EXPECT_EQ(all->protocolMode, 0);
    EXPECT_EQ(all->baudRate(), 9600);
    // Data bits, parity and stop bits are held as codes and not as the numbers written: 7 data
    // bits become 0, even parity 2, one stop bit 0.
    EXPECT_EQ(all->dataBits, 0);
    EXPECT_EQ(all->parity, 2);
    EXPECT_EQ(all->stopBits, 0);
    EXPECT_EQ(all->slaveAddress, 5);
    EXPECT_EQ(all->timeout, 700);

    // The mode is accepted in capitals too. Comparing the whole struct shows that a single word
    // changes a single field.
    const std::optional<ConnectionSettings> one = SchemaWindow::runLine("mode=ASCII", base);
    ASSERT_TRUE(one.has_value());
    ConnectionSettings expected = base;
    expected.protocolMode = 1;
    EXPECT_EQ(*one, expected);

    // Each entry breaks one rule: an empty line, values outside the accepted ones, an unknown key,
    // a word without "=", and text where a number belongs. Address 248 is one above the highest
    // Modbus slave address. In "port=1 parity=mark" the good word must not be applied without the
    // bad one.
    for (const char* bad : {"", "mode=tcp", "baud=12345", "port=9", "port=0", "address=248",
                            "speed=19200", "port", "port=1 parity=mark", "data-bits=x"})
        EXPECT_FALSE(SchemaWindow::runLine(QString::fromLatin1(bad), base).has_value()) << bad;
}

// A run started with a line (the demo's simulated drive): a new schema connects with it at the
// first "Соединиться с ПЧ"; a schema with settings of its own keeps them, in the window and in
// the store.
TEST_F(LinkSettingsTest, TheRunsLineConnectsNewSchemasAndLeavesOwnSettingsAlone) {
    folder.useDeliveredSysFiles();
    DriveSimProcess::Config config;
    config.address = 4;
    DriveSimProcess drive(config); // RTU, which the program does not start with
    QString error;
    ASSERT_TRUE(drive.start(&error)) << error.toStdString();
    drive.usePort(2);
    // Set before the main window is made, so the program has the line from its start.
    qputenv("TORVANE_LINK", "port=2 mode=rtu baud=19200 address=4");
    // The environment belongs to the whole process. The guard clears it even when an ASSERT leaves
    // the test early, so later tests do not connect with this line.
    const auto unset = qScopeGuard([] { qunsetenv("TORVANE_LINK"); });
    auto main = makeMainWindow();

    const QString own = folder.writeSchema("own.xml", 2, 4);
    {
        auto store = SettingsStore::open();
        // The group is not closed again, because the store object ends with this scope.
        store->beginGroup(LinkSettingsStore::groupOf(own));
        store->setValue("Mbaxp1.ProtocolMode", 1);
        store->setValue("Connect_SlaveID", 9);
    }
    SchemaWindow* kept = main->openSchema(own);
    ASSERT_NE(kept, nullptr);
    // The schema's own group names just a mode and a slave address. The port must still be the
    // default 1 and not the 2 from the run's line: a group of its own shuts the line out entirely,
    // not key by key.
    EXPECT_EQ(settingsOf(kept), describe(1, 9, 500, 1));

    SchemaWindow* form = newSchemaThroughDialog(*main, SchemaType::Vic, 4);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(settingsOf(form), describe(2, 4, 500, 0));
    // The window's own action is triggered without going through the settings dialog, so the run's
    // line alone has to be enough to reach the drive.
    form->connectAction->trigger();
    EXPECT_TRUE(waitUntil([&] { return form->isOnline(); }, 10000))
        << recorder.texts().join('|').toStdString();

    close(*main, kept);
    // Closing writes the settings back, which is when values from the run's line could have
    // slipped into the schema's group.
    EXPECT_EQ(storedFor(own, "Mbaxp1.ProtocolMode").toInt(), 1);
    EXPECT_EQ(storedFor(own, "Connect_SlaveID").toInt(), 9);
}

} // namespace
