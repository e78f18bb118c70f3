// The lambdas here record into locals of the test while it waits on them; clazy cannot tell
// that the wait ends inside the test.
// clazy:excludeall=lambda-in-connect

#include "core/codecs.h"
#include "core/number_text.h"
#include "core/process_flags.h"
#include "core/schema_types.h"
#include "link/connection_settings.h"
#include "link/request_numbers.h"
#include "link/transfer_tables.h"
#include "link/trip_codes.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "support/changed_map_folder.h"
#include "support/schema_link.h"

#include "params/parameter_row.h"
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QHash>
#include <QMap>
#include <QSignalSpy>
#include <cmath>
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

// The parameters of the document that no chain's block covers, one cell each (a pair by its
// high word): the service menu, the derived bits, values a type has but its blocks do not.
QVector<Cell> cellsOutside(const RegisterMap& map, const SchemaDocument& doc,
                           const QVector<Cell>& covered) {
    QSet<int> coveredRows;
    for (const Cell& c : covered)
        coveredRows.insert(c.row);
    QVector<Cell> cells;
    bool parameters = false;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        parameters = parameters || e.tagName() == QLatin1String("History1");
        const int row = map.find(e.tagName());
        if (!parameters || row < 0 || coveredRows.contains(row))
            continue;
        cells.append({row, map.row(row).addr, map.row(row).isBit});
    }
    return cells;
}

// The whole document, element by element: its value, or with `attributes` its attributes.
QMap<QString, QString> documentContent(const SchemaDocument& doc, bool attributes = false) {
    QMap<QString, QString> content;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!attributes) {
            content.insert(e.tagName(), doc.value(e.tagName()));
            continue;
        }
        QStringList all;
        const QDomNamedNodeMap map = e.attributes();
        for (int i = 0; i < map.count(); ++i)
            all << map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue();
        all.sort();
        content.insert(e.tagName(), all.join(QLatin1Char(' ')));
    }
    return content;
}

// The service menu: the passwords and the unit's own calibration, which stay with the drive.
QStringList serviceMenu(const SchemaDocument& doc) {
    QStringList names;
    for (QDomElement e = doc.body().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("Parent")) == QLatin1String("MenuServiceman"))
            names << e.tagName();
    }
    EXPECT_FALSE(names.isEmpty());
    return names;
}

QString driveKey(const RegisterRow& row) {
    return QStringLiteral("%1 %2").arg(row.isBit ? 'C' : 'R').arg(row.addr);
}

// Every register and coil of the simulated drive ("R 8963" or "C 16400" and its value) but
// its running clock, the registers of "Year" and the five after it.
QMap<QString, QString> driveContent(DriveSimProcess& sim, const RegisterMap& map) {
    const QStringList lines = sim.command(QStringLiteral("dump"));
    EXPECT_TRUE(!lines.isEmpty() && lines.last().startsWith(QLatin1String("ok")));
    QMap<QString, QString> content;
    for (int i = 0; i + 1 < lines.size(); ++i) {
        content.insert(lines[i].section(QLatin1Char(' '), 0, 1),
                       lines[i].section(QLatin1Char(' '), 2));
    }
    const RegisterRow* year = map.findRow(QStringLiteral("Year"));
    EXPECT_NE(year, nullptr);
    for (int k = 0; year && k < 6; ++k)
        content.remove(QStringLiteral("R %1").arg(year->addr + k));
    return content;
}

// Both maps hold the same keys with the same values; each difference is named.
void expectSameContent(const QMap<QString, QString>& blocks,
                       const QMap<QString, QString>& oneByOne) {
    EXPECT_EQ(oneByOne.keys(), blocks.keys());
    for (auto it = blocks.constBegin(); it != blocks.constEnd(); ++it) {
        EXPECT_TRUE(oneByOne.value(it.key()) == it.value())
            << it.key().toStdString() << ": " << oneByOne.value(it.key()).toStdString()
            << " one by one, " << it.value().toStdString() << " by blocks";
    }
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
    // Fills the drive with distinctive words in every cell a receive reads, and with `outside`
    // also in the cells of the document's other parameters.
    QHash<int, int> fillDrive(SchemaType type, bool outside = false) {
        QVector<Cell> cells = cellsOf(w.map, receiveBlocks(type));
        if (outside)
            cells += cellsOutside(w.map, w.doc, cells);
        QHash<int, int> raw;
        for (const Cell& c : cells) {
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
    // Distinctive values in every document cell a transmit writes, and with `outside` also in
    // the document's other parameters; the words the drive must then hold, by address.
    QHash<int, int> fillDocument(SchemaType type, bool outside = false) {
        QVector<Cell> cells = cellsOf(w.map, transmitBlocks(type));
        if (outside)
            cells += cellsOutside(w.map, w.doc, cells);
        QHash<int, int> expected;
        for (const Cell& c : cells) {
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
    // A distinctive value the row's limits and its list allow: values outside them are never
    // sent. The lower limit is taken where the value lies outside, a list's index wraps.
    double withinLimits(const QString& name, double value) const {
        const QDomElement e = w.doc.element(name);
        const QStringList items = e.attribute("Items").split(';');
        const int index = int(std::fmod(std::abs(std::round(value)), double(items.size())));
        if (e.attribute("Type") == "5" && e.hasAttribute("Items"))
            return index;
        if (e.attribute("Type") == "2" && e.hasAttribute("Items"))
            return NumberText::toNumber(items.at(index));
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

// One parameter at a time the chains move what the blocks move: the drive's values, as it
// holds them, and nothing that no block covers (the service menu's passwords and calibration
// belong to the drive they came from).
TEST_P(SectionTransferTest, CompatibilityModeGivesTheSameDocument) {
    const SchemaType type = GetParam();
    QMap<QString, QString> documents[2];
    QMap<QString, QString> attributes[2];
    for (const bool compatibility : {false, true}) {
        start(type, {"--baud", "115200"}, 11);
        const QMap<QString, QString> before = documentContent(w.doc);
        fillDrive(type, true);
        ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(compatibility); }, 120000));
        EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
        EXPECT_TRUE(w.link->engine()->busy().isEmpty());
        documents[compatibility] = documentContent(w.doc);
        attributes[compatibility] = documentContent(w.doc, true);
        EXPECT_NE(documents[compatibility], before) << "nothing was received";
        for (const QString& name : serviceMenu(w.doc)) {
            EXPECT_TRUE(documents[compatibility].value(name) == before.value(name))
                << name.toStdString() << " came from the drive";
        }
    }
    expectSameContent(documents[0], documents[1]);
    // What the rules make of the rows (read-only marks) follows from the same values.
    expectSameContent(attributes[0], attributes[1]);
}

TEST_P(SectionTransferTest, CompatibilityModeLeavesTheDriveAsTheBlocksDo) {
    const SchemaType type = GetParam();
    QMap<QString, QString> drives[2];
    QStringList texts[2];
    for (const bool compatibility : {false, true}) {
        start(type, {"--baud", "115200"}, 11);
        const QMap<QString, QString> before = driveContent(*w.sim, w.map);
        fillDocument(type, true);
        ASSERT_TRUE(w.runTransfer([&] { w.transfer->transmitAll(compatibility); }, 120000));
        EXPECT_TRUE(w.link->engine()->busy().isEmpty());
        texts[compatibility] = messages.texts();
        messages.clear();
        drives[compatibility] = driveContent(*w.sim, w.map);
        EXPECT_NE(drives[compatibility], before) << "nothing was written";
        for (const QString& name : serviceMenu(w.doc)) {
            const QString key = driveKey(*w.map.findRow(name));
            EXPECT_TRUE(drives[compatibility].value(key) == before.value(key))
                << name.toStdString() << " went to the drive";
        }
    }
    EXPECT_EQ(texts[1], texts[0]);
    expectSameContent(drives[0], drives[1]);
}

INSTANTIATE_TEST_SUITE_P(Types, SectionTransferTest, ::testing::ValuesIn(SchemaTypes::creatable),
                         [](const ::testing::TestParamInfo<SchemaType>& info) {
                             return SchemaTypes::shortName(info.param).toStdString();
                         });

class SectionTransferVic : public SectionTransferTest {};

// "Параметры схемы в ПЧ" of a document made elsewhere: what it lacks keeps the drive's value
// (a register in the middle of its block, a bit in the middle of its block), a value its own
// limits allow but its type's template at this power size (16 А) does not is refused, and
// both are named; everything else goes in.
TEST_F(SectionTransferVic, TransmitAllWritesOnlyWhatTheDocumentHoldsAndTheTemplateAllows) {
    start(SchemaType::Vic);
    QHash<int, int> expected = fillDocument(SchemaType::Vic);
    const QStringList missing = {"ZI_Tr_2zone1", "TO3_State"};
    SchemaDocument made;
    ASSERT_TRUE(made.loadData(w.doc.toBytes()));
    for (const QString& name : missing) {
        QDomElement e = made.element(name);
        e.parentNode().removeChild(e);
    }
    // Within the 32 А template's 64, above the 16 А drive's 32.
    made.element("RS_max2").setAttribute("Max", "1000");
    made.setNumber("RS_max2", 40);
    ASSERT_TRUE(w.doc.loadData(made.toBytes()));
    QHash<QString, int> kept;
    for (const QString& name : missing + QStringList{"RS_max2"}) {
        const int address = w.map.findRow(name)->addr;
        const int raw = name.endsWith("State") ? 1 - expected.value(address) : 4321;
        w.sim->set(name, raw);
        kept.insert(name, raw);
        expected.remove(address);
    }
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->transmitAll(false); }, 20000));
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        EXPECT_EQ(w.sim->get(it.key()), it.value()) << it.key().toStdString();
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        EXPECT_EQ(w.sim->get(QString::number(it.key())), it.value()) << "address " << it.key();
    EXPECT_EQ(messages.texts(),
              (QStringList{"Параметры не записаны в ПЧ (значение вне допустимых пределов или не "
                           "помещается в регистр):\rRS_max2",
                           "В файле нет параметров, в ПЧ оставлены их значения:\rTO3_State, "
                           "ZI_Tr_2zone1"}))
        << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(w.transfer->refusedValues(), QStringList{"RS_max2"});
    EXPECT_TRUE(w.transfer->sectionEndedIn().isEmpty());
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
    // List L goes out with the values just received, which the drive held outside their lists.
    for (const QString& name : TransferTables::listL())
        w.doc.setNumber(name, withinLimits(name, w.doc.number(name)));
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->transmitAll(false); }, 30000))
        << messages.texts().join(" | ").toStdString();
    expectTransmitted(expected);
}

TEST_F(SectionTransferVic, AReadBackDuringAListReceiveKeepsEveryValueInItsPlace) {
    start(SchemaType::Vic);
    fillDrive(SchemaType::Vic);
    // What the list receive must give: the document of a normal receive.
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(false); }));
    QHash<QString, QString> plain;
    for (const Cell& c : cellsOf(w.map, receiveBlocks(SchemaType::Vic))) {
        const QString name = w.map.row(c.row).name2;
        if (!w.doc.contains(name))
            continue;
        plain.insert(name, w.doc.value(name));
        w.doc.setValue(name, QStringLiteral("0"));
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
    EXPECT_GT(plain.size(), 150);
    for (auto it = plain.constBegin(); it != plain.constEnd(); ++it) {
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
    EXPECT_TRUE(messages.texts().constFirst().endsWith("Result Error = 16"));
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
    EXPECT_TRUE(messages.texts().constFirst().contains("TR_Kp1"));
    EXPECT_FALSE(messages.texts().constFirst().contains("AIN_VIN1_Tfilter"));
}

// Transmit all to a running drive keeps back what a single write keeps back: the values that
// may change only while the drive is blocked. The rest of their blocks goes; they are named.
TEST_F(SectionTransferVic, TransmitAllToARunningDriveKeepsTheLockedValuesBack) {
    start(SchemaType::Vic);
    ASSERT_TRUE(w.map.findRow("TR_Kp1")->writableOnlyBlocked());
    ASSERT_FALSE(w.map.findRow("AIN_VIN1_Tfilter")->writableOnlyBlocked());
    const int kpBefore = w.sim->get("TR_Kp1");
    w.doc.setNumber("TR_Kp1", 3.5);
    w.doc.setNumber("AIN_VIN1_Tfilter", 12);
    ASSERT_NE(kpBefore, 350);
    w.link->engine()->driveState().setDriveUnblocked(true);
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->transmitAll(false); }, 30000));

    EXPECT_EQ(w.sim->get("TR_Kp1"), kpBefore);
    EXPECT_EQ(w.sim->get("AIN_VIN1_Tfilter"), 12);
    ASSERT_EQ(messages.entries.size(), 1) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(messages.entries[0].kind, MessageSink::Kind::Warning);
    EXPECT_TRUE(messages.texts().constFirst().startsWith("Параметры не записаны в ПЧ (изменяются "
                                                         "только при заблокированном ПЧ)"));
    EXPECT_TRUE(messages.texts().constFirst().contains("TR_Kp1"));
    EXPECT_FALSE(messages.texts().constFirst().contains("AIN_VIN1_Tfilter"));
    EXPECT_TRUE(w.editor->editedRows().contains("TR_Kp1"));
    EXPECT_FALSE(w.editor->editedRows().contains("AIN_VIN1_Tfilter"));
    EXPECT_TRUE(w.link->engine()->busy().isEmpty());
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
        EXPECT_TRUE(messages.texts().constFirst().contains(u.name)) << u.name;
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
    EXPECT_TRUE(messages.texts().constFirst().contains("TR_Kp1"));
    EXPECT_TRUE(waitUntil([&] { return engine->busy().isEmpty(); }, 1000));
    EXPECT_EQ(framesOut, 0);

    messages.clear();
    w.doc.setValue("TR_Ki1", "700");
    ASSERT_TRUE(w.runTransfer([&] { w.transfer->transmitAll(true); }, 120000));
    EXPECT_EQ(w.sim->get("TR_Kp1"), kpBefore);
    ASSERT_EQ(messages.entries.size(), 1) << messages.texts().join(" | ").toStdString();
    EXPECT_TRUE(messages.texts().constFirst().contains("TR_Kp1"));
    EXPECT_TRUE(messages.texts().constFirst().contains("TR_Ki1"));
}

// A value read by itself (the single-parameter monitor, a read-back) is stored as the drive
// holds it, and no other value is computed or reset from it: the drive's own values stay.
TEST_F(SectionTransferVic, AValueReadByItselfLeavesTheOtherValuesAsTheDriveHoldsThem) {
    struct Case {
        SchemaType type;
        QVector<QPair<QString, int>> drive; // raw words the drive holds at the receive
        const char* read;                   // then changes in the drive and is read by itself
        int readRaw;
        const char* other;
        const char* held; // what the document holds of it, as the drive does
    } const cases[] = {
        // The EMF reference the drive holds, not the coefficient times 380.
        {SchemaType::Vic,
         {{"RegEDS_K_Ref1", 120}, {"RegEDS_Ref1", 150}},
         "RegEDS_K_Ref1",
         130,
         "RegEDS_Ref1",
         "150"},
        // The flux the drive holds, not one computed from the motor data.
        {SchemaType::Vsc,
         {{"Enom1", 3000}, {"Zp1", 2}, {"Nrnom1", 5000}, {"PsiF1", 1234}},
         "Enom1",
         3100,
         "PsiF1",
         "0.1234"},
        // A second input limiting the current, a second logic input with the same function.
        {SchemaType::Vic,
         {{"Control_VIN1", 9}, {"Control_VIN2", 1}},
         "Control_VIN2",
         9,
         "Control_VIN1",
         "9"},
        {SchemaType::Vic, {{"LIN1", 3}, {"LIN2", 1}}, "LIN2", 3, "LIN1", "3"},
    };
    for (const Case& c : cases) {
        const std::string what = c.read;
        start(c.type);
        for (const auto& [name, raw] : c.drive)
            w.sim->set(name, raw);
        ASSERT_TRUE(w.runTransfer([&] { w.transfer->receiveAll(false); })) << what;
        ASSERT_EQ(normalised(w.doc.value(c.other)).toStdString(), c.held) << what;

        w.sim->set(c.read, c.readRaw);
        const QString before = w.doc.value(c.read);
        ASSERT_TRUE(w.link->engine()->readParameter(c.read)) << what;
        ASSERT_TRUE(waitUntil(
            [&] { return w.doc.value(c.read) != before && w.link->engine()->busy().isEmpty(); },
            3000))
            << what;
        EXPECT_EQ(normalised(w.doc.value(c.other)).toStdString(), c.held) << what;
        EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
    }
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
