#include "core/codecs.h"
#include "core/number_text.h"
#include "core/process_flags.h"
#include "core/schema_types.h"
#include "link/connection_settings.h"
#include "link/modbus/modbus_master.h"
#include "link/request_numbers.h"
#include "link/transfer_tables.h"
#include "link/trip_codes.h"
#include "message_recorder.h"
#include "support/changed_map_folder.h"
#include "support/schema_link.h"

#include "schema/parameter_row.h"
#include <QHash>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <ostream>

using TransferTables::Block;
using TransferTables::Kind;

// Test names and messages show the type by its short name.
void PrintTo(SchemaType type, std::ostream* os) {
    *os << SchemaTypes::shortName(type).toStdString();
}

namespace {

// Every cell a type's chains move, as (row position, address, is bit).
struct Cell {
    int row;
    int addr;
    bool isBit;
};

QVector<Cell> cellsOf(const RegisterMap& map, const QVector<Block>& blocks) {
    QVector<Cell> cells;
    QSet<int> seen;
    for (const Block& block : blocks) {
        if (block.kind != Kind::Registers && block.kind != Kind::Bits)
            continue;
        RegisterRange range;
        if (!map.range(block.first, block.last, &range))
            continue;
        for (int k = 0; k < range.rows.size(); ++k) {
            const RegisterRow& row = map.row(range.rows[k]);
            if (row.isSection() || seen.contains(range.rows[k]))
                continue;
            seen.insert(range.rows[k]);
            cells.append({range.rows[k], range.registers[k], row.isBit});
        }
    }
    return cells;
}

QVector<Block> receiveBlocks(SchemaType type) {
    QVector<Block> blocks = TransferTables::receiveSections(type);
    for (int set = 1; set <= 4; ++set)
        blocks += TransferTables::receiveSet(type, set);
    return blocks;
}

QVector<Block> transmitBlocks(SchemaType type) {
    QVector<Block> blocks = TransferTables::transmitSections(type);
    for (int set = 1; set <= 4; ++set)
        blocks += TransferTables::transmitSet(type, set);
    return blocks;
}

// A distinctive raw word for a cell that any coding reads as a plain number.
int distinctive(const Cell& c) {
    return c.isBit ? (c.addr * 7 + 1) % 2 : (c.addr * 13) % 97 + 2;
}

// What the document must hold after a receive of raw words `raw` into this row.
QString expectedText(const RegisterMap& map, const Cell& c, const QHash<int, int>& raw,
                     SchemaType type) {
    const RegisterRow& row = map.row(c.row);
    if (row.isBit)
        return QString::number(raw.value(c.addr));
    if (row.name2 == QLatin1String("AIN_AutoZS"))
        return QString::number(raw.value(c.addr));
    if (row.name2.startsWith(QLatin1String("History")) && row.name2.size() == 8)
        return tripCodeText(raw.value(c.addr));
    double v = 0;
    if (row.isPairHigh())
        v = Codec::decodePair(raw.value(c.addr), raw.value(c.addr + 1), row, map.row(c.row + 1));
    else
        v = Codec::decodeSingle(raw.value(c.addr), row) * Codec::speedFactor(row.name2, type);
    return QString::number(v, 'g', 12);
}

QString normalised(const QString& text) {
    bool ok = false;
    const double v = NumberText::toNumber(text, &ok);
    return ok && !text.isEmpty() ? QString::number(v, 'g', 12) : text;
}

class SectionTransferTest : public ::testing::TestWithParam<SchemaType> {
protected:
    void SetUp() override {
        ProcessFlags::setImmediateWrite(true);
        ProcessFlags::setCompatibility(false);
    }
    void start(SchemaType type, const QStringList& simExtra = {}, int baudIndex = 7,
               int timeoutMs = 1000) {
        QString error;
        ASSERT_TRUE(w.setUp(type, 2, &error, {}, 0, simExtra)) << error.toStdString();
        w.changeSettings([&](ConnectionSettings& s) {
            s.baudIndex = baudIndex;
            s.timeout = timeoutMs;
        });
        ASSERT_TRUE(w.connectAndWait()) << messages.texts().join('|').toStdString();
        w.link->setAccessLevel(AccessLevel::Hidden);
        w.editor->setAccessLevel(AccessLevel::Hidden);
    }
    // Fills the drive with distinctive words in every cell a receive reads.
    QHash<int, int> fillDrive(SchemaType type) {
        QHash<int, int> raw;
        for (const Cell& c : cellsOf(w.map, receiveBlocks(type))) {
            raw.insert(c.addr, distinctive(c));
            w.sim->set(QString::number(c.addr), raw.value(c.addr));
        }
        return raw;
    }
    // After a receive: every cell it read is in the document, and the chain has ended.
    void expectReceived(SchemaType type, const QHash<int, int>& raw) {
        EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
        int compared = 0;
        for (const Cell& c : cellsOf(w.map, receiveBlocks(type))) {
            const RegisterRow& row = w.map.row(c.row);
            if (!w.doc.contains(row.name2))
                continue;
            ++compared;
            EXPECT_EQ(normalised(w.doc.value(row.name2)).toStdString(),
                      expectedText(w.map, c, raw, type).toStdString())
                << SchemaTypes::shortName(type).toStdString() << " " << row.name2.toStdString();
        }
        EXPECT_GT(compared, 150);
        EXPECT_TRUE(w.link->engine()->busy().isEmpty());
        EXPECT_TRUE(w.commands->enabled().receiveAll);
        EXPECT_FALSE(w.commands->enabled().stopTransfer);
        EXPECT_FALSE(w.transfer->progressShown());
    }
    // Distinctive values in every document cell a transmit writes; the words the drive must
    // then hold, by address.
    QHash<int, int> fillDocument(SchemaType type) {
        QHash<int, int> expected;
        for (const Cell& c : cellsOf(w.map, transmitBlocks(type))) {
            const RegisterRow& row = w.map.row(c.row);
            if (!w.doc.contains(row.name2) || row.name2.endsWith(QLatin1String("_fr")))
                continue;
            const int r = distinctive(c);
            if (row.isBit) {
                w.doc.setInteger(row.name2, r);
                expected.insert(c.addr, r);
            } else if (row.isPairHigh()) {
                const RegisterRow& low = w.map.row(c.row + 1);
                const double v = withinLimits(row.name2, Codec::decodePair(1, r, row, low));
                w.doc.setNumber(row.name2, v);
                const auto words = Codec::encodePair(v, low);
                expected.insert(c.addr, words.first);
                expected.insert(c.addr + 1, words.second);
            } else {
                const int factor = Codec::speedFactor(row.name2, type);
                const double v = withinLimits(row.name2, Codec::decodeSingle(r, row) * factor);
                w.doc.setNumber(row.name2, v);
                expected.insert(c.addr, Codec::encodeSingle(v / factor, row));
            }
        }
        return expected;
    }
    // A distinctive value the row's limits allow: values outside them are never sent. The
    // lower limit is taken where the value lies outside.
    double withinLimits(const QString& name, double value) const {
        const QDomElement e = w.doc.element(name);
        bool okMin = false;
        bool okMax = false;
        const double min = NumberText::toNumber(e.attribute("Min"), &okMin);
        const double max = NumberText::toNumber(e.attribute("Max"), &okMax);
        if (!e.hasAttribute("Min") || !e.hasAttribute("Max") || !okMin || !okMax)
            return value;
        if (value >= min && value <= max)
            return value;
        return min;
    }
    void expectTransmitted(const QHash<int, int>& expected) {
        EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            EXPECT_EQ(w.sim->get(QString::number(it.key())), it.value()) << "address " << it.key();
        // List L went one by one.
        const int control = w.map.findRow("Control_VIN1")->addr;
        EXPECT_EQ(w.sim->get(QString::number(control)), w.doc.integer("Control_VIN1"));
        EXPECT_TRUE(w.link->engine()->busy().isEmpty());
        EXPECT_TRUE(w.commands->enabled().transmitAll);
    }

    MessageRecorder messages;
    SchemaLink w;
};

} // namespace

TEST_P(SectionTransferTest, ReceiveAllBringsEveryValueIntoTheDocument) {
    const SchemaType type = GetParam();
    start(type);
    const QHash<int, int> raw = fillDrive(type);
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(false); }));
    expectReceived(type, raw);
}

TEST_P(SectionTransferTest, TransmitAllPutsEveryValueIntoTheDrive) {
    const SchemaType type = GetParam();
    start(type);
    const QHash<int, int> expected = fillDocument(type);
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->transmitAll(false); }, 20000))
        << messages.texts().join(" | ").toStdString() << " current "
        << w.link->engine()->currentName().toStdString() << " block "
        << w.link->engine()->blockStart();
    expectTransmitted(expected);
}

INSTANTIATE_TEST_SUITE_P(Types, SectionTransferTest, ::testing::ValuesIn(SchemaTypes::creatable),
                         [](const ::testing::TestParamInfo<SchemaType>& info) {
                             return SchemaTypes::shortName(info.param).toStdString();
                         });

class SectionTransferVic : public SectionTransferTest {};

TEST_F(SectionTransferVic, CompatibilityModeGivesTheSameDocument) {
    start(SchemaType::Vic);
    fillDrive(SchemaType::Vic);
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(false); }));
    QHash<QString, QString> normal;
    for (QDomElement e = w.doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        normal.insert(e.tagName(), w.doc.value(e.tagName()));

    for (auto it = normal.constBegin(); it != normal.constEnd(); ++it) {
        if (w.map.find(it.key()) >= 0 && !it.key().startsWith("SoftRelease") &&
            it.key() != "HardRelease")
            w.doc.setValue(it.key(), QStringLiteral("0"));
    }
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(true); }, 120000));
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
    for (const Cell& c : cellsOf(w.map, receiveBlocks(SchemaType::Vic))) {
        const QString name = w.map.row(c.row).name2;
        if (!w.doc.contains(name) || name == "AIN_AutoZS")
            continue;
        EXPECT_EQ(normalised(w.doc.value(name)).toStdString(),
                  normalised(normal.value(name)).toStdString())
            << name.toStdString();
    }
}

TEST_F(SectionTransferVic, WriteEditedWithNothingEdited) {
    start(SchemaType::Vic);
    const int before = w.sim->ok("stats").section(' ', 0, 0).section('=', 1).toInt();
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->writeEdited(); }));
    EXPECT_FALSE(w.transfer->progressShown());
    EXPECT_TRUE(w.commands->enabled().receiveAll);
    EXPECT_TRUE(w.commands->enabled().transmitAll);
    EXPECT_FALSE(w.commands->enabled().writeEdited);
    EXPECT_FALSE(w.commands->enabled().stopTransfer);
    EXPECT_EQ(w.sim->ok("stats").section(' ', 0, 0).section('=', 1).toInt(), before);
}

TEST_F(SectionTransferVic, StopDuringSetThreeKeepsEarlierSets) {
    start(SchemaType::Vic);
    const QHash<int, int> raw = fillDrive(SchemaType::Vic);
    bool stopped = false;
    QObject::connect(w.link->master(), &ModbusMaster::resultOk, w.transfer, [&](int request) {
        if (request == Request::ReceiveSet1 + 2 && !stopped) {
            stopped = true;
            w.transfer->stop();
        }
    });
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(false); }));
    const int kp2 = w.map.findRow("TR_Kp2")->addr;
    const int kp4 = w.map.findRow("TR_Kp4")->addr;
    Cell c2{w.map.find("TR_Kp2"), kp2, false};
    EXPECT_EQ(normalised(w.doc.value("TR_Kp2")), expectedText(w.map, c2, raw, SchemaType::Vic));
    Cell c4{w.map.find("TR_Kp4"), kp4, false};
    EXPECT_NE(normalised(w.doc.value("TR_Kp4")), expectedText(w.map, c4, raw, SchemaType::Vic))
        << "set 4 was never read";
    EXPECT_TRUE(w.link->engine()->busy().isEmpty());
    EXPECT_TRUE(w.commands->enabled().receiveAll);
    EXPECT_FALSE(w.link->engine()->stopRequested());
    // The tree shows what arrived.
    ParameterRow* row = w.editor->findRow(TreeKind::Main, "TR_Kp2");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(NumberText::toNumber(row->text(clnValue)), w.doc.number("TR_Kp2"));
}

TEST_F(SectionTransferVic, DeferredEditsAreMarkedAndWrittenTogether) {
    start(SchemaType::Vic);
    ProcessFlags::setImmediateWrite(false);
    const int before = w.sim->ok("stats").section(' ', 0, 0).section('=', 1).toInt();
    ASSERT_TRUE(w.editor->commitValue(TreeKind::Main, "TR_Kp1", CommitFrom::User, "3.5"));
    ASSERT_TRUE(w.editor->commitValue(TreeKind::Main, "ZI_Tr2", CommitFrom::User, "12"));
    EXPECT_EQ(w.editor->editedRows(), (QStringList{"TR_Kp1", "ZI_Tr2"}));
    EXPECT_TRUE(w.commands->enabled().writeEdited);
    EXPECT_EQ(w.sim->ok("stats").section(' ', 0, 0).section('=', 1).toInt(), before)
        << "nothing goes out before the command";

    ASSERT_TRUE(w.runTransfer([&] { w.transfer->writeEdited(); }));
    ProcessFlags::setImmediateWrite(true);
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
    const RegisterRow* kp = w.map.findRow("TR_Kp1");
    const RegisterRow* tr = w.map.findRow("ZI_Tr2");
    EXPECT_EQ(w.sim->get("TR_Kp1"), qRound(w.doc.number("TR_Kp1") / kp->scale));
    EXPECT_EQ(w.sim->get("ZI_Tr2"), qRound(w.doc.number("ZI_Tr2") / tr->scale));
    EXPECT_TRUE(w.editor->editedRows().isEmpty());
    EXPECT_TRUE(w.commands->enabled().transmitAll);
    EXPECT_FALSE(w.commands->enabled().writeEdited) << "nothing is left to write";
}

// A USB-serial adapter at 115200 baud hands every answer over in 16-byte pieces, 6 ms apart.
TEST_F(SectionTransferVic, WholeTransfersThroughABurstyLine) {
    start(SchemaType::Vic, {"--baud", "115200", "--burst", "16:6"}, 11);
    const QHash<int, int> raw = fillDrive(SchemaType::Vic);
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(false); }));
    expectReceived(SchemaType::Vic, raw);

    // The same set from the console, as a user of the simulator would.
    w.sim->ok("fault burst 0 0");
    w.sim->ok("fault burst 16 6");
    const QHash<int, int> expected = fillDocument(SchemaType::Vic);
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->transmitAll(false); }, 30000))
        << messages.texts().join(" | ").toStdString();
    expectTransmitted(expected);
}

TEST_F(SectionTransferVic, AReadBackDuringAListReceiveKeepsEveryValueInItsPlace) {
    start(SchemaType::Vic);
    fillDrive(SchemaType::Vic);
    // What the list receive must give: the document of a normal receive (a read by name goes
    // through the commit, so choices outside their lists read back as the commit has them).
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(false); }));
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(true); }, 120000));
    QHash<QString, QString> plain;
    for (QDomElement e = w.doc.body().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        plain.insert(e.tagName(), w.doc.value(e.tagName()));
        if (w.map.find(e.tagName()) >= 0 && !e.tagName().startsWith("SoftRelease") &&
            e.tagName() != "HardRelease")
            w.doc.setValue(e.tagName(), QStringLiteral("0"));
    }
    int reads = 0;
    // The single-parameter monitor reads a value of its own in the middle of the list.
    QObject::connect(w.link->master(), &ModbusMaster::resultOk, w.transfer, [&](int request) {
        if (request == Request::Read && ++reads == 20) {
            ASSERT_TRUE(w.link->engine()->readParameter("AIN_VIN1_Tfilter"));
        }
    });
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(true); }, 120000));
    EXPECT_GT(reads, 20);
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
    for (auto it = plain.constBegin(); it != plain.constEnd(); ++it) {
        if (w.map.find(it.key()) < 0 || it.key() == "AIN_AutoZS")
            continue;
        EXPECT_EQ(normalised(w.doc.value(it.key())).toStdString(),
                  normalised(it.value()).toStdString())
            << it.key().toStdString();
    }
}

TEST_F(SectionTransferVic, WriteEditedCannotAbandonARunningReceive) {
    start(SchemaType::Vic);
    const QHash<int, int> raw = fillDrive(SchemaType::Vic);
    ProcessFlags::setImmediateWrite(false);
    bool pressed = false;
    QObject::connect(w.link->master(), &ModbusMaster::resultOk, w.transfer, [&](int request) {
        if (request != Request::ReceiveAll || pressed)
            return;
        pressed = true;
        // A deferred edit while the receive runs, then the command as the window would offer it.
        ASSERT_TRUE(
            w.editor->commitValue(TreeKind::Main, "AIN_VIN1_Tfilter", CommitFrom::User, "12"));
        EXPECT_FALSE(w.commands->enabled().writeEdited) << "offered while a transfer runs";
        w.transfer->writeEdited();
    });
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(false); }));
    ProcessFlags::setImmediateWrite(true);
    ASSERT_TRUE(pressed);
    expectReceived(SchemaType::Vic, raw);
}

TEST_F(SectionTransferVic, AnEditDuringAReceiveWaitsForItsEndAndKeepsTheUsersValue) {
    start(SchemaType::Vic);
    fillDrive(SchemaType::Vic);
    int writesDuring = 0;
    QObject::connect(w.link->master(), &ModbusMaster::requestSent, w.transfer, [&](int request) {
        if (w.transfer->isRunning() && request == Request::Write)
            ++writesDuring;
    });
    bool edited = false;
    QObject::connect(w.link->master(), &ModbusMaster::resultOk, w.transfer, [&](int request) {
        if (request == Request::ReceiveAll && !edited) {
            edited = true;
            // Before the analogue inputs are read: the receive will bring the drive's value.
            ASSERT_TRUE(
                w.editor->commitValue(TreeKind::Main, "AIN_VIN1_Tfilter", CommitFrom::User, "12"));
        }
    });
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(false); }));
    ASSERT_TRUE(edited);
    EXPECT_EQ(writesDuring, 0) << "a second request in flight beside the chain";
    EXPECT_TRUE(waitUntil(
        [&] { return w.sim->get("AIN_VIN1_Tfilter") == 12 && w.link->engine()->busy().isEmpty(); },
        3000));
    EXPECT_EQ(w.doc.integer("AIN_VIN1_Tfilter"), 12);
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(SectionTransferVic, AnEditHeldForARunningChainIsMarkedWhenTheLinkDrops) {
    start(SchemaType::Vic);
    bool dropped = false;
    QObject::connect(w.link->master(), &ModbusMaster::resultOk, w.transfer, [&](int request) {
        if (request != Request::ReceiveAll || dropped)
            return;
        dropped = true;
        ASSERT_TRUE(
            w.editor->commitValue(TreeKind::Main, "AIN_VIN1_Tfilter", CommitFrom::User, "12"));
        w.link->disconnectDrive();
    });
    w.transfer->receiveAll(false);
    ASSERT_TRUE(waitUntil([&] { return dropped; }, 5000));
    // Not written, not forgotten: "Записать изменения в ПЧ" can send it after a new Connect.
    EXPECT_EQ(w.editor->editedRows(), QStringList{"AIN_VIN1_Tfilter"});
    EXPECT_TRUE(w.link->engine()->heldWrites().isEmpty());
    EXPECT_EQ(w.doc.integer("AIN_VIN1_Tfilter"), 12);
}

TEST_F(SectionTransferVic, AReceiveThatFailsForGoodShowsWhatArrivedAndGivesTheCommandsBack) {
    start(SchemaType::Vic, {}, 7, 300);
    const QHash<int, int> raw = fillDrive(SchemaType::Vic);
    // Set 2 cannot be read: the drive refuses it every time.
    w.sim->ok(QStringLiteral("fault exception %1 16").arg(w.map.findRow("TR_Kp2")->addr));
    w.runTransfer([&] { w.transfer->receiveAll(false); }, 20000);
    ASSERT_TRUE(waitUntil([&] { return !messages.entries.isEmpty(); }, 20000));
    EXPECT_TRUE(messages.texts().first().endsWith("Result Error = 16"));
    EXPECT_FALSE(w.transfer->isRunning());
    EXPECT_FALSE(w.transfer->progressShown());
    EXPECT_FALSE(w.commands->enabled().stopTransfer);
    EXPECT_TRUE(w.commands->enabled().receiveAll);
    EXPECT_TRUE(w.link->engine()->busy().isEmpty());
    // Set 1 arrived, and the tree shows it.
    Cell kp1{w.map.find("TR_Kp1"), w.map.findRow("TR_Kp1")->addr, false};
    EXPECT_EQ(normalised(w.doc.value("TR_Kp1")), expectedText(w.map, kp1, raw, SchemaType::Vic));
    ParameterRow* row = w.editor->findRow(TreeKind::Main, "TR_Kp1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(NumberText::toNumber(row->text(clnValue)), w.doc.number("TR_Kp1"));
}

TEST_F(SectionTransferVic, ARefusedBlockEndsTheReceiveAtOnceWithTheCommandsBack) {
    start(SchemaType::Vic, {}, 7, 300);
    fillDrive(SchemaType::Vic);
    // The drive does not know an address of set 2: retrying cannot help.
    w.sim->ok(QStringLiteral("fault exception %1 2").arg(w.map.findRow("TR_Kp2")->addr));
    int frames = 0;
    QObject::connect(w.link->master(), &ModbusMaster::resultError, w.transfer,
                     [&](int, int) { ++frames; });
    // What the user sees while the message is up.
    bool runningAtMessage = true;
    bool receiveAllAtMessage = false;
    QObject::connect(w.link->engine(), &RequestEngine::requestRefused, w.transfer, [&] {
        runningAtMessage = w.transfer->isRunning();
        receiveAllAtMessage = w.commands->enabled().receiveAll;
    });
    w.transfer->receiveAll(false);
    ASSERT_TRUE(waitUntil([&] { return !messages.entries.isEmpty(); }, 10000));
    EXPECT_EQ(messages.texts(), QStringList{"Номер ошибки : 2\r\nНеверно задан адрес параметра"});
    EXPECT_EQ(frames, 1) << "a refusal is not repeated";
    EXPECT_FALSE(runningAtMessage);
    EXPECT_TRUE(receiveAllAtMessage);
    EXPECT_FALSE(w.transfer->isRunning());
    EXPECT_FALSE(w.transfer->progressShown());
    EXPECT_TRUE(w.commands->enabled().receiveAll && w.commands->enabled().transmitAll);
    EXPECT_FALSE(w.commands->enabled().stopTransfer);
    EXPECT_TRUE(w.link->engine()->busy().isEmpty());
    EXPECT_TRUE(w.link->isOnline());
}

TEST_F(SectionTransferVic, StopWhileTheLineIsDeadEndsTheChainWithinATimeOut) {
    start(SchemaType::Vic, {}, 7, 300);
    w.sim->ok("fault silent");
    bool pressed = false;
    QObject::connect(w.link->master(), &ModbusMaster::resultError, w.transfer, [&](int, int) {
        if (!pressed) {
            pressed = true;
            w.transfer->stop();
        }
    });
    // Ten tries of 0.3 s and a dropped link without Stop; with it, the try on the line is the
    // last one.
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(false); }, 2500));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(w.link->isOnline());
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
    EXPECT_TRUE(w.link->engine()->busy().isEmpty());
    EXPECT_TRUE(w.commands->enabled().receiveAll);
    EXPECT_FALSE(w.commands->enabled().stopTransfer);
}

TEST_F(SectionTransferVic, ALockedParameterKeepsItsEditedMarkAndIsNamed) {
    start(SchemaType::Vic);
    ProcessFlags::setImmediateWrite(false);
    ASSERT_TRUE(w.map.findRow("TR_Kp1")->writableOnlyBlocked());
    ASSERT_FALSE(w.map.findRow("AIN_VIN1_Tfilter")->writableOnlyBlocked());
    ASSERT_TRUE(w.editor->commitValue(TreeKind::Main, "AIN_VIN1_Tfilter", CommitFrom::User, "12"));
    ASSERT_TRUE(w.editor->commitValue(TreeKind::Main, "TR_Kp1", CommitFrom::User, "3.5"));
    w.link->engine()->driveState().setDriveUnblocked(true);
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->writeEdited(); }));
    ProcessFlags::setImmediateWrite(true);
    EXPECT_EQ(w.sim->get("AIN_VIN1_Tfilter"), 12);
    EXPECT_EQ(w.editor->editedRows(), QStringList{"TR_Kp1"});
    EXPECT_TRUE(w.commands->enabled().writeEdited) << "the locked one can be sent later";
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_TRUE(messages.texts().first().contains("TR_Kp1"));
    EXPECT_FALSE(messages.texts().first().contains("AIN_VIN1_Tfilter"));
}

// A schema file can hold values the drive cannot: beyond the row's limits, too large for the
// register, not a number. They are left out and named; the rest of their blocks still goes.
TEST_F(SectionTransferVic, ValuesTheDriveCannotHoldAreNamedAndTheRestIsSent) {
    start(SchemaType::Vic);
    struct Unfit {
        const char* name;
        const char* value;
    } unfit[] = {{"TR_Ki1", "700"}, {"TR_Kp1", "1e10"}, {"Isnom1", "nan"}};
    QHash<QString, int> before;
    for (const Unfit& u : unfit) {
        w.doc.setValue(u.name, u.value);
        before.insert(u.name, w.sim->get(u.name));
    }
    // Their neighbours in the same blocks.
    w.doc.setNumber("TR_Kd1", 2.5);
    w.doc.setNumber("Usnom1", 220);
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->transmitAll(false); }, 30000));

    for (const Unfit& u : unfit)
        EXPECT_EQ(w.sim->get(u.name), before.value(u.name)) << u.name;
    EXPECT_EQ(w.sim->get("TR_Kd1"), 250);
    EXPECT_EQ(w.sim->get("Usnom1"), 220);
    ASSERT_EQ(messages.entries.size(), 1) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(messages.entries[0].kind, MessageSink::Kind::Warning);
    for (const Unfit& u : unfit)
        EXPECT_TRUE(messages.texts().first().contains(u.name)) << u.name;
    // They stay marked, so that the user finds them and a later write sends them once fixed.
    QStringList marked = w.editor->editedRows();
    marked.sort();
    EXPECT_EQ(marked, (QStringList{"Isnom1", "TR_Ki1", "TR_Kp1"}));
    EXPECT_TRUE(w.link->engine()->busy().isEmpty());
    EXPECT_TRUE(w.commands->enabled().transmitAll);
}

// One at a time (compatibility mode, write edited, a single edit) the same values are refused.
TEST_F(SectionTransferVic, AValueTheDriveCannotHoldIsNotWrittenOnItsOwn) {
    start(SchemaType::Vic);
    RequestEngine* engine = w.link->engine();
    ModbusMaster* master = w.link->master();
    int framesOut = 0;
    QObject::connect(master, &ModbusMaster::frameTraffic,
                     [&](bool outgoing, const QByteArray&, qint64) { framesOut += outgoing; });
    const int kpBefore = w.sim->get("TR_Kp1");
    w.doc.setValue("TR_Kp1", "1e10");
    EXPECT_FALSE(engine->writeParameter("TR_Kp1"));
    EXPECT_EQ(engine->lastRefusal(), RequestEngine::Refusal::Unfit);
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_EQ(messages.entries[0].kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.texts().first().contains("TR_Kp1"));
    EXPECT_TRUE(waitUntil([&] { return engine->busy().isEmpty(); }, 1000));
    EXPECT_EQ(framesOut, 0);

    messages.clear();
    w.doc.setValue("TR_Ki1", "700");
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->transmitAll(true); }, 120000));
    EXPECT_EQ(w.sim->get("TR_Kp1"), kpBefore);
    ASSERT_EQ(messages.entries.size(), 1) << messages.texts().join(" | ").toStdString();
    EXPECT_TRUE(messages.texts().first().contains("TR_Kp1"));
    EXPECT_TRUE(messages.texts().first().contains("TR_Ki1"));
}

// A map whose logic-input block lacks its last name: the master is never asked for the block.
class SectionTransferBrokenMap : public SectionTransferVic {
protected:
    void startWithoutLin12() {
        QByteArray map = ChangedMapFolder::deliveredMap();
        ASSERT_EQ(map.count("Name2=\"LIN12\""), 1);
        const ChangedMapFolder folder(map.replace("Name2=\"LIN12\"", "Name2=\"LIN12_gone\""));
        ASSERT_TRUE(folder.isValid()) << folder.error().toStdString();
        start(SchemaType::Vic);
    }
};

TEST_F(SectionTransferBrokenMap, ARefusedBlockEndsTheChainNamingItsSection) {
    struct Case {
        const char* what;
        std::function<void(SectionTransfer*)> run;
    } const cases[] = {
        {"receive", [](SectionTransfer* t) { t->receiveAll(false); }},
        {"transmit", [](SectionTransfer* t) { t->transmitAll(false); }},
    };
    startWithoutLin12();
    for (const Case& c : cases) {
        messages.clear();
        const int step0 = w.sim->get("Step0Nr");
        w.doc.setInteger("Step0Nr", step0 + 1);
        ASSERT_TRUE(w.runTransfer([&] { c.run(w.transfer); })) << c.what;
        EXPECT_EQ(messages.texts(),
                  (QStringList{"Параметр 'LIN12' не найден",
                               "Передача прервана: раздел \"Логические входы\" не может быть "
                               "передан."}))
            << c.what;
        // Nothing after the section went: the digital potentiometer was neither read nor written.
        EXPECT_EQ(w.doc.integer("Step0Nr"), step0 + 1) << c.what;
        EXPECT_EQ(w.sim->get("Step0Nr"), step0) << c.what;
        EXPECT_TRUE(w.link->engine()->busy().isEmpty()) << c.what;
        EXPECT_TRUE(w.commands->enabled().receiveAll && w.commands->enabled().transmitAll)
            << c.what;
        EXPECT_FALSE(w.commands->enabled().stopTransfer) << c.what;
        EXPECT_FALSE(w.transfer->progressShown()) << c.what;
    }
}
