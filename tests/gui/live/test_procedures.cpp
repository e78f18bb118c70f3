#include "live/procedures.h"

#include "gui/live/active_set_command.h"
#include "gui/live/active_set_dialog.h"
#include "message_recorder.h"
#include "support/live_link.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ProceduresTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(live.start(&error)) << error.toStdString();
    }

    LiveLink live;
    MessageRecorder recorder;
};

struct ProcedureCase {
    const char* what;
    void (CommissioningProcedures::*run)();
    const char* bit;
    const char* refusal; // nullptr: no refusal, no message
    const char* started;
    QString (*question)();
};

const ProcedureCase procedureCases[] = {
    {"angle", &CommissioningProcedures::angleCorrection, "Enc_Eval_Acorr1",
     "Для перевода привода в режим \"Определение угла коррекции датчика скорости\" "
     "необходимо запретить модуляцию.",
     "Привод переведен в режим \"Определение угла коррекции датчика скорости\".\nДля его "
     "активизации необходимо разрешить модуляцию.",
     &CommissioningProcedures::angleQuestion},
    {"autosetup", &CommissioningProcedures::autoSetup, "AutoSetup",
     "Для перевода привода в режим \"Автонастройки\" необходимо запретить модуляцию.",
     "Привод переведен в режим \"Автонастройка\".\nДля его активизации необходимо разрешить "
     "модуляцию.",
     &CommissioningProcedures::autoSetupQuestion},
    {"resetup", &CommissioningProcedures::resetSettings, "Resetup", nullptr, nullptr,
     &CommissioningProcedures::resetQuestion},
};

TEST_F(ProceduresTest, RefusedWhileUnblockedWithoutTraffic) {
    CommissioningProcedures& procedures = *live.link.procedures;
    live.engine()->driveState().setDriveUnblocked(true);
    for (const ProcedureCase& c : procedureCases) {
        if (!c.refusal)
            continue;
        recorder.clear();
        const int frames = live.log->framesOut;
        (procedures.*(c.run))();
        QCoreApplication::processEvents();
        ASSERT_EQ(recorder.entries.size(), 1) << c.what;
        EXPECT_EQ(recorder.entries[0].text, QString::fromUtf8(c.refusal)) << c.what;
        EXPECT_EQ(live.log->framesOut, frames) << c.what;
        EXPECT_EQ(live.link.sim->get(QString::fromLatin1(c.bit)), 0) << c.what;
    }
}

TEST_F(ProceduresTest, BlockedDriveGetsTheRequestBitAndTheUserIsTold) {
    CommissioningProcedures& procedures = *live.link.procedures;
    ASSERT_FALSE(live.engine()->driveState().driveUnblocked());
    for (const ProcedureCase& c : procedureCases) {
        recorder.clear();
        recorder.answers = {MessageSink::Yes};
        const QString bit = QString::fromLatin1(c.bit);
        const int address = live.address(bit);
        ASSERT_GE(address, 0) << c.what;
        (procedures.*(c.run))();
        // Asked first; told at once, before the drive has answered.
        ASSERT_GE(recorder.entries.size(), 1) << c.what;
        EXPECT_EQ(recorder.entries[0].kind, MessageSink::Kind::Question) << c.what;
        EXPECT_EQ(recorder.entries[0].text, c.question()) << c.what;
        recorder.entries.removeFirst();
        if (c.started) {
            ASSERT_EQ(recorder.entries.size(), 1) << c.what;
            EXPECT_EQ(recorder.entries[0].text, QString::fromUtf8(c.started)) << c.what;
        } else {
            EXPECT_TRUE(recorder.entries.isEmpty()) << c.what;
        }
        ASSERT_TRUE(waitUntil([&] { return !live.log->coilWritesAt(address).isEmpty(); }, 5000))
            << c.what;
        ASSERT_TRUE(live.settle());
        const auto writes = live.log->coilWritesAt(address);
        ASSERT_EQ(writes.size(), 1) << c.what;
        EXPECT_EQ(writes[0].words.value(0), 1) << c.what;
        EXPECT_EQ(recorder.entries.size(), c.started ? 1 : 0) << c.what;
    }
    // Modulation not enabled: the procedures wait in the drive with their bits set.
    EXPECT_EQ(live.link.sim->get(QStringLiteral("AutoSetup")), 1);
    EXPECT_EQ(live.link.sim->get(QStringLiteral("Enc_Eval_Acorr1")), 1);
}

// "Нет" or a dismissed question: nothing on the line, nothing told, the bit stays clear.
TEST_F(ProceduresTest, QuestionNotAgreedSendsNothing) {
    CommissioningProcedures& procedures = *live.link.procedures;
    for (MessageSink::Button answer : {MessageSink::No, MessageSink::Cancel}) {
        for (const ProcedureCase& c : procedureCases) {
            recorder.clear();
            recorder.answers = {answer};
            const int frames = live.log->framesOut;
            (procedures.*(c.run))();
            ASSERT_TRUE(live.settle());
            EXPECT_EQ(recorder.texts(), QStringList{c.question()}) << c.what;
            EXPECT_EQ(live.log->framesOut, frames) << c.what;
            EXPECT_EQ(live.link.sim->get(QString::fromLatin1(c.bit)), 0) << c.what;
        }
    }
}

// Picks a set in the real dialog and applies it with its button.
int chooseInDialog(int current, int chosen, bool apply, int* shownCurrent) {
    ActiveSetDialog dialog(current);
    dialog.show();
    *shownCurrent = dialog.setList()->currentRow() + 1;
    dialog.setList()->setCurrentRow(chosen - 1);
    QTest::mouseClick(apply ? dialog.applyButton() : dialog.cancelButton(), Qt::LeftButton);
    return dialog.result() == QDialog::Accepted ? dialog.chosenSet() : 0;
}

TEST_F(ProceduresTest, ActiveSetDialogTexts) {
    ActiveSetDialog dialog(2);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Выбор активного набора параметров"));
    QStringList items;
    for (int i = 0; i < dialog.setList()->count(); ++i)
        items << dialog.setList()->item(i)->text();
    EXPECT_EQ(items, QStringList({QStringLiteral("Набор 1"), QStringLiteral("Набор 2"),
                                  QStringLiteral("Набор 3"), QStringLiteral("Набор 4")}));
    EXPECT_EQ(dialog.setList()->currentRow(), 1);
    EXPECT_EQ(dialog.applyButton()->text(), QStringLiteral("Применить"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Отмена"));
    bool label = false;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        label = label || l->text() == QStringLiteral("Текущий активный набор параметров:");
    EXPECT_TRUE(label);
}

TEST_F(ProceduresTest, ActiveSetOfflineIsStoredAndShownWithoutTraffic) {
    live.link.link->disconnectDrive();
    ASSERT_FALSE(live.engine()->isOnline());
    SchemaDocument& doc = live.link.doc;
    doc.setCurrParamSet(1);
    // Set 3 has its own maximum speed: the reference follows the set shown.
    ASSERT_FALSE(doc.value(QStringLiteral("Nrmax3")).isEmpty());
    doc.setNumber(QStringLiteral("Nrmax3"), 100.0);
    ActiveSetCommand command(&doc, live.link.editor, live.engine(), nullptr);
    int shown = 0;
    command.setChooser([&](int current) { return chooseInDialog(current, 3, true, &shown); });
    QSignalSpy changed(&command, &ActiveSetCommand::activeSetChanged);
    const int frames = live.log->framesOut;

    command.run();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(doc.currParamSet(), 3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 3);
    EXPECT_NEAR(live.link.editor->referenceState().maximum,
                std::round(100.0 * live.link.editor->referenceState().factor), 1e-9);
    QCoreApplication::processEvents();
    EXPECT_EQ(live.log->framesOut, frames);

    // "Отмена" changes nothing.
    command.setChooser([&](int current) { return chooseInDialog(current, 2, false, &shown); });
    command.run();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(doc.currParamSet(), 3);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ProceduresTest, ActiveSetOnlineSendsTheSetCountedFromZero) {
    const QString name = QStringLiteral("CurrParamSet");
    const int address = live.address(name);
    live.link.sim->set(name, 2);
    ActiveSetCommand command(&live.link.doc, live.link.editor, live.engine(), nullptr);
    struct Case {
        int set;
        int sent;
    } cases[] = {{1, 0}, {4, 3}};
    for (const Case& c : cases) {
        const int before = live.log->registerWritesAt(address).size();
        command.apply(c.set);
        EXPECT_EQ(live.link.doc.currParamSet(), c.set);
        ASSERT_TRUE(waitUntil([&] { return live.link.sim->get(name) == c.sent; }, 5000)) << c.set;
        ASSERT_TRUE(live.settle());
        const auto writes = live.log->registerWritesAt(address);
        ASSERT_EQ(writes.size(), before + 1);
        EXPECT_EQ(writes.last().words, QVector<quint16>({quint16(c.sent)}));
        // The read-back leaves the schema at the chosen set.
        EXPECT_EQ(live.link.doc.currParamSet(), c.set);
    }
}

} // namespace
