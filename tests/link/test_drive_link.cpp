// The lambdas here record into locals of the test while it waits on them; clazy cannot tell
// that the wait ends inside the test.
// clazy:excludeall=lambda-in-connect

#include "core/message_sink.h"
#include "core/process_flags.h"
#include "link/connection_settings.h"
#include "link/identification.h"
#include "link/request_numbers.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "modbus/traffic_log.h"
#include "support/changed_map_folder.h"
#include "support/schema_link.h"

#include "params/parameter_row.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The immediate-write flag belongs to the process and not to a link, so SetUp turns it on again
// whatever an earlier test left. Since messages is declared before w, it is destroyed after it and
// still exists while the link is taken down.
class DriveLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ProcessFlags::setImmediateWrite(true); }
    void start(SchemaType type = SchemaType::Vic, int size = 4, const QString& simType = {},
               int simSize = 0) {
        QString error;
        ASSERT_TRUE(w.setUp(type, size, &error, simType, simSize)) << error.toStdString();
    }
    // Takes the first space-separated field of the reply and the number behind its equals sign:
    // "x=12 y=3" gives 12. Text that is no number gives 0. Connecting already costs requests, so
    // tests compare differences and not totals.
    int requests() { return w.sim->ok("stats").section(' ', 0, 0).section('=', 1).toInt(); }

    MessageRecorder messages;
    SchemaLink w;
};

} // namespace

TEST_F(DriveLinkTest, MatchingDriveGoesOnline) {
    start();
    ASSERT_TRUE(w.connectAndWait()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(w.link->stateText(), "ONLINE");
    EXPECT_EQ(w.link->stateColor(), Qt::blue);
    // Going online has stored the drive's identification in the document; 032 is what a simulator
    // of size 4 reports.
    EXPECT_TRUE(w.doc.value("HardRelease").startsWith("VIC-032-"));
    const LinkCommands& c = w.commands->enabled();
    EXPECT_TRUE(c.receiveAll && c.monitoring && c.statusLine && c.controlPanel && c.disconnect);
    EXPECT_FALSE(c.connect);
    EXPECT_FALSE(c.transmitAll) << "needs an access level above basic";
    EXPECT_TRUE(messages.entries.isEmpty());

    w.link->disconnectDrive();
    EXPECT_EQ(w.link->stateText(), "OFFLINE");
    EXPECT_TRUE(w.link->stateBold());
    EXPECT_TRUE(w.commands->enabled().connect);
    EXPECT_FALSE(w.commands->enabled().receiveAll);
}

// Raising and lowering the level while online, with a deferred edit in between: the commands
// that change the drive come and go with the level, and the edit's mark brings "Записать
// изменения в ПЧ" back with it.
TEST_F(DriveLinkTest, TheAccessLevelGivesAndTakesTheCommandsThatChangeTheDrive) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    // Editor and link are told the level separately, so setting just one would leave them at
    // different levels.
    auto setLevel = [&](AccessLevel level) {
        w.editor->setAccessLevel(level);
        w.link->setAccessLevel(level);
    };
    auto changing = [&] {
        const LinkCommands& c = w.commands->enabled();
        return QVector<bool>{c.transmitAll, c.writeEdited, c.settingsReset, c.autoSetup,
                             c.compareWithDrive};
    };
    // The spy starts after connecting, so it counts only what the level changes: 0 signals for
    // Basic, then 1 for User.
    QSignalSpy changed(w.commands, &LinkCommandState::changed);
    setLevel(AccessLevel::Basic);
    EXPECT_EQ(changed.count(), 0) << "the same commands are not announced again";

    setLevel(AccessLevel::User);
    EXPECT_EQ(changing(), (QVector<bool>{true, false, true, true, true})) << "nothing edited";
    EXPECT_EQ(changed.count(), 1);
    // With immediate writing off, the commit leaves the row marked as edited, and that mark is
    // what turns writeEdited on. The flag goes back on right after the commit, which shows that
    // the mark does not depend on it any more.
    ProcessFlags::setImmediateWrite(false);
    ASSERT_TRUE(w.editor->commitValue(TreeKind::Main, "TR_Kp1", CommitFrom::User, "3.5"));
    ProcessFlags::setImmediateWrite(true);
    EXPECT_EQ(changing(), (QVector<bool>{true, true, true, true, true}));

    setLevel(AccessLevel::Basic);
    EXPECT_EQ(changing(), (QVector<bool>{false, false, false, false, false}));
    EXPECT_TRUE(w.commands->enabled().receiveAll);
    // Lowering the level takes the command away but not the mark, so at Setup writeEdited is back
    // without another edit.
    EXPECT_EQ(w.editor->editedRows(), QStringList{"TR_Kp1"});
    setLevel(AccessLevel::Setup);
    EXPECT_EQ(changing(), (QVector<bool>{true, true, true, true, true}));
}

TEST_F(DriveLinkTest, WrongTypeAndWrongSizeAreRefused) {
    struct Case {
        int type;
        int size;
        const char* simType;
        int simSize;
        QString message;
    };
    // Each case differs from the drive in one respect: the first has another type with the same
    // size 4, the second has the same type with size 3 against 4. Each message can therefore come
    // only from its own comparison.
    const Case cases[] = {
        {4, 4, "VIC", 4,
         "Тип загруженной схемы и версия программного обеспечения ПЧ не совпадают.\rСоединение не "
         "может быть установлено!"},
        {2, 3, "VIC", 4,
         "Типоразмер загруженной схемы и Типоразмер программного обеспечения ПЧ не "
         "совпадают.\rСоединение не может быть установлено!"},
    };
    for (const Case& c : cases) {
        SchemaLink link;
        QString error;
        ASSERT_TRUE(link.setUp(SchemaTypes::fromCode(c.type), c.size, &error, c.simType, c.simSize))
            << error.toStdString();
        // The recorder belongs to the fixture and outlasts each case, so the previous case's
        // message has to go before this one is judged.
        messages.clear();
        EXPECT_FALSE(link.connectAndWait());
        EXPECT_EQ(link.link->stateText(), "OFFLINE");
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        // The state text alone would not show that the refused link has let go of the port.
        EXPECT_FALSE(link.link->master()->isPortOpen());
    }
}

// A command that identified the drive itself hands the text over: the link judges it as it
// judges an answer, and never asks the drive again.
TEST_F(DriveLinkTest, AnIdentificationAlreadyReadIsJudgedWithoutAskingAgain) {
    struct Case {
        QString identification;
        bool online;
        QString message;
    };
    // The schema is VIC of size 4, so the first text matches. The second changes only the type and
    // the third only the size, from 032 to 022.
    const Case cases[] = {
        {"VIC-032-060315", true, {}},
        {"SIO-032-060315", false,
         "Тип загруженной схемы и версия программного обеспечения ПЧ не совпадают.\rСоединение не "
         "может быть установлено!"},
        {"VIC-022-060315", false,
         "Типоразмер загруженной схемы и Типоразмер программного обеспечения ПЧ не "
         "совпадают.\rСоединение не может быть установлено!"},
    };
    for (const Case& c : cases) {
        SchemaLink link;
        QString error;
        ASSERT_TRUE(link.setUp(SchemaType::Vic, 4, &error)) << error.toStdString();
        messages.clear();
        link.link->connectIdentified(c.identification);
        EXPECT_EQ(link.link->isOnline(), c.online) << c.identification.toStdString();
        // The text is stored in the document even when the drive is refused.
        EXPECT_EQ(link.doc.value("HardRelease"), c.identification);
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (c.online) { // the status line is read on going online; let it be answered
            ASSERT_TRUE(waitUntil([&] { return link.link->master()->pendingCount() == 0; }, 3000));
        }
        const int release = link.map.findRow("SoftRelease1")->addr;
        for (const TrafficEntry& e : link.link->traffic()->entries()) {
            // In a Modbus request, bytes 0 and 1 are the slave address and the function, and bytes
            // 2 and 3 the start address, high byte first: 0x21 0x1B gives 8475. The casts keep a
            // byte of 0x80 or more from turning negative. Answers carry other things in these
            // bytes, so only outgoing frames are compared.
            const int address = (quint8(e.frame.at(2)) << 8) | quint8(e.frame.at(3));
            EXPECT_FALSE(e.outgoing && address == release) << e.frame.toHex(' ').toStdString();
        }
        EXPECT_EQ(link.link->master()->isPortOpen(), c.online);
    }
}

TEST_F(DriveLinkTest, SecondConnectAndMissingPort) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    w.link->connectDrive();
    EXPECT_EQ(messages.texts(), QStringList{"Соединение уже установлено"});
    EXPECT_FALSE(w.commands->enabled().connect) << "stays disabled";

    SchemaLink other;
    QString error;
    ASSERT_TRUE(other.setUp(SchemaType::Vic, 4, &error));
    // This has to follow setUp, which gives port 1 to the new simulator. The path names no device,
    // so opening the port fails; w already has its port open.
    qputenv("TORVANE_PORT1", "/nonexistent/tty");
    messages.clear();
    EXPECT_FALSE(other.connectAndWait());
    EXPECT_EQ(messages.texts(), QStringList{"Не удалось установить соединение"});
    EXPECT_TRUE(other.commands->enabled().connect);
}

TEST_F(DriveLinkTest, ImmediateEditOfAPairReachesTheDriveAndComesBack) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    // A pair takes two registers: the high word at the named row's address and the low word at the
    // next one. The low word's row holds the scale for one unit of the whole 32-bit value.
    const int addr = w.map.findRow("TR_UPmax1")->addr;
    const double scaleLow = w.map.row(w.map.find("TR_UPmax1") + 1).scale;
    ParameterRow* row = w.editor->findRow(TreeKind::Main, "TR_UPmax1");
    ASSERT_NE(row, nullptr);
    // A speed shown in об/мин; the document and the drive hold rad/s.
    ASSERT_TRUE(w.editor->commitValue(TreeKind::Main, "TR_UPmax1", CommitFrom::User, "-1234.5"));
    const double stored = w.doc.number("TR_UPmax1");
    EXPECT_NEAR(stored, -1234.5 * M_PI / 30, 1e-9);
    // The mask turns a negative count into its 32-bit two's complement, so that its halves compare
    // with unsigned registers. At 1/65536 rad/s per unit, about -129.28 rad/s is -8472267, which
    // goes out as 0xFF7E and 0xB935.
    const qint64 raw = qRound64(stored / scaleLow) & 0xFFFFFFFF;
    EXPECT_TRUE(
        waitUntil([&] { return w.sim->get(QString::number(addr + 1)) == (raw & 0xFFFF); }, 3000));
    // Read without a wait of its own, so the high word must be there as soon as the low one is.
    EXPECT_EQ(w.sim->get(QString::number(addr)), (raw >> 16) & 0xFFFF)
        << "high word at the pair's address";
    // The write is read back; then a value the drive changed by itself comes into the row.
    EXPECT_TRUE(waitUntil([&] { return w.link->engine()->busy().isEmpty(); }, 3000));
    // High word 2 and low word 0x8000 make 2 * 65536 + 32768 = 163840 units, and 163840 / 65536 is
    // 2.5.
    w.sim->set(QString::number(addr + 1), 0x8000);
    w.sim->set(QString::number(addr), 2);
    ASSERT_TRUE(w.link->engine()->readParameter("TR_UPmax1"));
    // 2.5 rad/s is 23,87 об/мин, shown with one decimal; the document keeps the exact value.
    EXPECT_TRUE(waitUntil([&] { return w.doc.number("TR_UPmax1") == 2.5; }, 3000));
    EXPECT_EQ(row->text(clnValue), "23.9");
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(DriveLinkTest, LockedParameterIsNotSentWhileTheDriveRuns) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    QString locked;
    // Picks the first whole-register row that may be written only while the drive is blocked and
    // that the schema contains, so the test depends on no particular name. Bit rows are passed
    // over.
    for (const RegisterRow& r : w.map.rows()) {
        if (!r.isBit && r.writableOnlyBlocked() && w.doc.contains(r.name2)) {
            locked = r.name2;
            break;
        }
    }
    ASSERT_FALSE(locked.isEmpty());
    RequestEngine* engine = w.link->engine();
    // Only the link's own record of the drive's state is changed here, not the simulator, so the
    // refusal has to come from the engine before anything is sent.
    engine->driveState().setDriveUnblocked(true);
    const int before = requests();
    // Kept for comparison: a refused write must leave neither a busy mark nor a request behind.
    const BusyMarks marks = engine->busy().marks();
    EXPECT_FALSE(engine->writeParameter(locked));
    EXPECT_EQ(engine->busy().marks(), marks);
    EXPECT_EQ(requests(), before);
    EXPECT_TRUE(messages.entries.isEmpty());
}

TEST_F(DriveLinkTest, ErrorPolicy) {
    start();
    // Set before connecting, because the master takes its timeout at Connect. Ten tries of 300 ms
    // make about 3 s, well inside the 15 s allowed for the last message.
    w.changeSettings([](ConnectionSettings& s) {
        s.timeout = 300; // ten time-outs in a row are waited for below
    });
    ASSERT_TRUE(w.connectAndWait());
    RequestEngine* engine = w.link->engine();
    const int addr = w.map.findRow("TR_Kp1")->addr;

    // Exception 2 aborts at once.
    w.sim->ok(QStringLiteral("fault exception %1 2").arg(addr));
    // Counted after connecting, so the difference below holds only this write's tries.
    int before = requests();
    ASSERT_TRUE(engine->writeParameter("TR_Kp1"));
    ASSERT_TRUE(waitUntil([&] { return !messages.entries.isEmpty(); }, 5000));
    EXPECT_EQ(messages.texts(), QStringList{"Номер ошибки : 2\r\nНеверно задан адрес параметра"});
    EXPECT_EQ(requests() - before, 1);
    EXPECT_TRUE(engine->busy().isEmpty());
    EXPECT_TRUE(w.link->isOnline());

    // Exception 16 is tried ten times.
    messages.clear();
    // The old fault is cleared first, so that exception 2 cannot be what answers the next write.
    w.sim->ok("fault clear");
    w.sim->ok(QStringLiteral("fault exception %1 16").arg(addr));
    before = requests();
    ASSERT_TRUE(engine->writeParameter("TR_Kp1"));
    ASSERT_TRUE(waitUntil([&] { return !messages.entries.isEmpty(); }, 10000));
    EXPECT_EQ(
        messages.texts(),
        QStringList{"Параметр временно недоступен!\rВозможно не установлен флаг управления по "
                    "сети или установлен флаг \"Снятие блокировки\" (разрешена "
                    "модуляция)\rResult Error = 16"});
    // Ten sends in all with the first one included, not one send and ten repeats.
    EXPECT_EQ(requests() - before, 10);
    EXPECT_TRUE(w.link->isOnline());

    // No answer drops the link before the message.
    messages.clear();
    w.sim->ok("fault clear");
    w.sim->ok("fault silent");
    ASSERT_TRUE(engine->writeParameter("TR_Kp1"));
    ASSERT_TRUE(waitUntil([&] { return !messages.entries.isEmpty(); }, 15000));
    EXPECT_EQ(messages.texts(), QStringList{"Не удалось установить связь с устройством!"});
    // State and port are checked without another wait: both must already have changed when the
    // message appears.
    EXPECT_EQ(w.link->stateText(), "OFFLINE");
    EXPECT_FALSE(w.link->master()->isPortOpen());
}

TEST_F(DriveLinkTest, BitRangeKeepsPositionsOfAbsentRows) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    QDomElement gone = w.doc.element("TO2_State");
    ASSERT_FALSE(gone.isNull());
    w.doc.body().removeChild(gone);
    SchemaDocument& doc = w.doc;
    // Removing an element behind the document's back: reload so its index follows.
    QString error;
    ASSERT_TRUE(doc.loadData(doc.dom().toByteArray(), &error));
    // The values 1, 0 and 1 belong at base, base + 2 and base + 3. If the missing row's place were
    // closed up, the 1 of TO4_State would land on base + 2 and base + 3 would not be written.
    doc.setValue("TO1_State", "1");
    doc.setValue("TO3_State", "0");
    doc.setValue("TO4_State", "1");
    const int base = w.map.findRow("TO1_State")->addr;
    w.sim->set(QString::number(base + 1), 1);
    // The bit of TO3_State starts as 1 in the drive, so the 0 expected at the end can come only
    // from the write.
    w.sim->set(QString::number(base + 2), 1);
    ASSERT_TRUE(w.link->engine()->writeBitRange("TO1_State", "TO4_State", Request::Write));
    EXPECT_TRUE(waitUntil([&] { return w.sim->get(QString::number(base + 3)) == 1; }, 3000));
    EXPECT_EQ(w.sim->get(QString::number(base)), 1);
    EXPECT_EQ(w.sim->get(QString::number(base + 2)), 0) << "TO3 got its own bit";
}

TEST_F(DriveLinkTest, PulledDriveDropsAnIdleLink) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    // The test sends nothing after this, so the link has to notice the loss by itself and still
    // report it as it reports an unanswered request.
    w.sim->kill();
    ASSERT_TRUE(waitUntil([&] { return w.link->stateText() == "OFFLINE"; }, 5000));
    EXPECT_EQ(messages.texts(), QStringList{"Не удалось установить связь с устройством!"});
    EXPECT_TRUE(w.commands->enabled().connect);
}

TEST_F(DriveLinkTest, ConnectFailsClearlyWithoutAUsableSoftRelease1) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    } const cases[] = {
        {"missing", "Name2=\"SoftRelease1\"", "Name2=\"SoftRelease1_gone\""},
        // Seven registers from 65533 run past the last address: the master refuses them.
        {"past the end", "Addr=\"8475\"", "Addr=\"65533\""},
    };
    for (const Case& c : cases) {
        QByteArray map = ChangedMapFolder::deliveredMap();
        // Exactly one match is required. With none the map would stay as delivered and the drive
        // would connect normally; with several, other rows would change too.
        ASSERT_EQ(map.count(c.from), 1) << c.what;
        // The schema loads the changed map as a window would.
        const ChangedMapFolder folder(map.replace(c.from, c.to));
        ASSERT_TRUE(folder.isValid()) << c.what << ": " << folder.error().toStdString();
        // Declared after folder and therefore destroyed before it, while the changed program
        // folder is still in force.
        SchemaLink link;
        QString error;
        ASSERT_TRUE(link.setUp(SchemaType::Vic, 4, &error))
            << c.what << ": " << error.toStdString();
        messages.clear();
        // The checks follow without a wait: with no usable address there is no answer to wait for,
        // so connectDrive must have failed by the time it returns.
        link.link->connectDrive();
        EXPECT_EQ(link.link->stateText(), "OFFLINE") << c.what;
        EXPECT_EQ(messages.texts(), QStringList{Identification::noReleaseMessage()}) << c.what;
        EXPECT_FALSE(link.link->master()->isPortOpen()) << c.what;
        EXPECT_TRUE(link.commands->enabled().connect) << c.what;
        EXPECT_FALSE(link.commands->enabled().disconnect) << c.what;
    }
}

TEST_F(DriveLinkTest, IdentificationRefusedWithAnExceptionEnablesNoTransfer) {
    for (int code : {1, 2}) {
        SchemaLink link;
        QString error;
        ASSERT_TRUE(link.setUp(SchemaType::Vic, 4, &error)) << error.toStdString();
        // At the level a link starts with, transmitAll is off even when online, so the check below
        // would pass without proving anything about the failed identification.
        link.link->setAccessLevel(AccessLevel::Hidden);
        // The fault sits on the address that connecting reads to identify the drive, so the
        // connection itself meets exception 1 or 2.
        link.sim->ok(QStringLiteral("fault exception %1 %2")
                         .arg(link.map.findRow("SoftRelease1")->addr)
                         .arg(code));
        messages.clear();
        link.link->connectDrive();
        // Here the request does go out, so the refusal comes later, and its message marks the end
        // of the attempt.
        ASSERT_TRUE(waitUntil([&] { return !messages.entries.isEmpty(); }, 5000)) << code;
        EXPECT_FALSE(link.link->isOnline());
        const LinkCommands& c = link.commands->enabled();
        EXPECT_FALSE(c.receiveAll || c.transmitAll || c.writeEdited) << "exception " << code;
    }
}

TEST_F(DriveLinkTest, ARepeatedWriteIsTheOneThatFailedWithItsOwnNameAndValue) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    RequestEngine* engine = w.link->engine();
    const QString first = "AIN_VIN1_Tfilter";
    const QString second = "AIN_VIN2_Tfilter";
    // Both registers start at 1, which differs from 5 and 7, so a write that is lost or carries
    // the other parameter's value shows up.
    w.sim->set(first, 1);
    w.sim->set(second, 1);
    w.doc.setInteger(first, 5);
    w.doc.setInteger(second, 7);
    // The first write is lost on the line once; the second is already queued behind it.
    w.sim->ok("fault silent 1");
    ASSERT_TRUE(engine->writeParameter(first));
    // A repeat built from the newest request would send the second parameter's 7 again and leave
    // the first register at 1.
    ASSERT_TRUE(engine->writeParameter(second));
    // Waiting for the busy marks to go as well means that the read-backs are in, so the document
    // can be compared straight away.
    EXPECT_TRUE(waitUntil(
        [&] {
            return w.sim->get(first) == 5 && w.sim->get(second) == 7 && engine->busy().isEmpty();
        },
        5000))
        << "drive holds " << w.sim->get(first) << " and " << w.sim->get(second);
    // Each read-back stored its own parameter.
    EXPECT_EQ(w.doc.integer(first), 5);
    EXPECT_EQ(w.doc.integer(second), 7);
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(DriveLinkTest, AReadBackDoesNotUndoANewerValueStillOnItsWay) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    RequestEngine* engine = w.link->engine();
    const QString name = "AIN_VIN1_Tfilter";
    w.doc.setInteger(name, 5);
    bool rewritten = false;
    // -1 stands for no read-back seen yet; only the first one is recorded.
    int shownAfterReadBack = -1;
    // The first write is answered and its read-back goes out; the value changes again at that
    // moment (a second edit, the cyclogram's stop) and is written behind the read-back.
    QObject::connect(w.link->master(), &ModbusMaster::resultOk, w.link, [&](int request) {
        // The second write's answer arrives here as Request::Write too. Without the flag each
        // answer would start another write, and the exchange would not end.
        if (request == Request::Write && !rewritten) {
            rewritten = true;
            w.doc.setInteger(name, 9);
            EXPECT_TRUE(engine->writeParameter(name));
        } else if (request == Request::Read && shownAfterReadBack < 0) {
            // By this point the drive has answered with 5 while 9 is waiting to be sent, so the
            // document must still show 9.
            shownAfterReadBack = w.doc.integer(name);
        }
    });
    ASSERT_TRUE(engine->writeParameter(name));
    ASSERT_TRUE(waitUntil([&] { return shownAfterReadBack >= 0; }, 5000));
    EXPECT_EQ(shownAfterReadBack, 9) << "the drive's older 5 replaced the value being written";
    // The link drops before the newer value's own read-back: the document keeps it.
    ASSERT_TRUE(waitUntil([&] { return w.sim->get(name) == 9; }, 5000));
    w.link->disconnectDrive();
    EXPECT_EQ(w.doc.integer(name), 9);
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(DriveLinkTest, TheLinkKeepsTheSlaveAddressItConnectedWith) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    // The dialog stores another address while the link is up: it is for the next Connect.
    w.changeSettings([](ConnectionSettings& s) { s.slaveAddress = 9; });
    // The link connected with address 1, set by setUp. A write sent to 9 would find no drive
    // there, and 11 would not reach the register.
    w.doc.setInteger("AIN_VIN1_Tfilter", 11);
    ASSERT_TRUE(w.link->engine()->writeParameter("AIN_VIN1_Tfilter"));
    EXPECT_TRUE(waitUntil([&] { return w.sim->get("AIN_VIN1_Tfilter") == 11; }, 3000));
    EXPECT_TRUE(w.link->isOnline());
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
}
