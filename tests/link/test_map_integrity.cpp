// A damaged register map must never move a value onto another parameter's register: a block
// whose rows do not run on is not written at all. (A map with a broken row is refused when the
// schema opens: the workspace's tests.)
#include "core/codecs.h"
#include "core/process_flags.h"
#include "message_recorder.h"
#include "support/changed_map_folder.h"
#include "support/schema_link.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The regulator block of set 1 as the drive has it: TR_Kp1 .. TR_DOWNmax1_fr.
constexpr int blockStart = 9474;
constexpr int blockEnd = 9480;

// The delivered map with the row of TR_Ki1 (register 9475) changed by `edit`; an edit that
// returns an empty line removes the row.
QByteArray withTrKi1(const std::function<QByteArray(QByteArray)>& edit) {
    QList<QByteArray> lines = ChangedMapFolder::deliveredMap().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("Name2=\"TR_Ki1\"")) {
            lines[i] = edit(lines[i]);
            break;
        }
    }
    return lines.join('\n');
}

class MapIntegrity : public ::testing::Test {
protected:
    void SetUp() override {
        ProcessFlags::setImmediateWrite(true);
        ProcessFlags::setCompatibility(false);
    }
    // A connected schema; with `map`, loaded with that register map instead of the delivered.
    void start(const QByteArray& map = {}) {
        QString error;
        if (map.isEmpty()) {
            ASSERT_TRUE(w.setUp(SchemaType::Vic, 2, &error)) << error.toStdString();
        } else {
            const ChangedMapFolder folder(map);
            ASSERT_TRUE(folder.isValid()) << folder.error().toStdString();
            ASSERT_TRUE(w.setUp(SchemaType::Vic, 2, &error)) << error.toStdString();
        }
        ASSERT_TRUE(w.connectAndWait()) << messages.texts().join('|').toStdString();
        w.link->setAccessLevel(AccessLevel::Hidden);
        w.editor->setAccessLevel(AccessLevel::Hidden);
    }

    // Words the drive holds before the transmit: nothing in the document encodes to them.
    static int sentinel(int addr) { return 30000 + addr - blockStart; }

    void prepare() {
        for (int a = blockStart; a <= blockEnd; ++a)
            w.sim->set(QString::number(a), sentinel(a));
        // Set 1's values, each encoding to a word of its own.
        w.doc.setNumber(QStringLiteral("TR_Kp1"), 1.11);
        w.doc.setNumber(QStringLiteral("TR_Ki1"), 2.22);
        w.doc.setNumber(QStringLiteral("TR_Kd1"), 3.33);
        w.doc.setNumber(QStringLiteral("TR_UPmax1"), 44.5);
        w.doc.setNumber(QStringLiteral("TR_DOWNmax1"), 55.25);
        // A value of the first section, written before any set.
        w.doc.setNumber(QStringLiteral("Fpwm"), 4000);
        w.sim->set(QString::number(fpwmAddr), 1);
        messages.entries.clear();
    }

    void transmitAll() {
        ASSERT_TRUE(w.runTransfer([&] { w.transfer->transmitAll(false); }, 30000))
            << messages.texts().join(" | ").toStdString();
    }

    // The words a sound map makes of set 1's values, by register.
    QMap<int, int> ownWords() const {
        QMap<int, int> words;
        words[9474] = 111;
        words[9475] = 222;
        words[9476] = 333;
        words[9477] = 44;
        words[9478] = 32768;
        words[9479] = 55;
        words[9480] = 16384;
        return words;
    }

    MessageRecorder messages;
    SchemaLink w;
    int fpwmAddr = 8960 + 1;
};

} // namespace

TEST_F(MapIntegrity, SoundMapWritesEveryValueToItsOwnRegister) {
    // The reference run: what the regulator block looks like when nothing is wrong.
    start();
    prepare();
    transmitAll();
    const QMap<int, int> own = ownWords();
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        EXPECT_EQ(w.sim->get(QString::number(it.key())), it.value()) << "address " << it.key();
    EXPECT_EQ(w.sim->get(QString::number(fpwmAddr)), 8);
}

TEST_F(MapIntegrity, ABlockWithAMissingRowIsNotWritten) {
    // Every row is sound, but TR_Ki1's row is gone: numbered one after another, TR_Kd1 would
    // land on 9475 and TR_UPmax1 on TR_Kd1's register.
    start(withTrKi1([](const QByteArray&) { return QByteArray(); }));
    prepare();
    transmitAll();
    for (int a = blockStart; a <= blockEnd; ++a)
        EXPECT_EQ(w.sim->get(QString::number(a)), sentinel(a)) << "address " << a;
    // The sections before it went out as usual.
    EXPECT_EQ(w.sim->get(QString::number(fpwmAddr)), 8);
    EXPECT_FALSE(messages.entries.isEmpty()) << "the refused block is reported";
}
