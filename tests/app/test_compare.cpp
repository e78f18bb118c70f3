// Compare: the compare window reached from the "Файл" menu (filter, switch, taking values of B,
// CSV), beside the command line's answer for the same files, and the compare with the
// simulated drive.
#include "cli/compare_command.h"
#include "core/process_flags.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "gui/params/param_tree.h"
#include "gui/windows/compare_commands.h"
#include "gui/windows/compare_window.h"
#include "gui/windows/main_window.h"
#include "gui/windows/progress_window.h"
#include "gui/windows/schema_window.h"
#include "link/section_transfer.h"
#include "params/compare_texts.h"
#include "params/parameter_row.h"
#include "params/schema_editor.h"
#include "support/app_fixture.h"
#include "support/command_result.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"
#include "support/schema_variant.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// ---- the compare window ----

class CompareWindowTest : public AppTest {
protected:
    void SetUp() override {
        // The texts of the table, the header and the CSV are compared literally, so the number
        // format must not depend on the machine.
        QLocale::setDefault(QLocale::c());
        // The schemas here are variants of the delivered templates, so the windows are given the
        // delivered system files to match.
        folder.useDeliveredSysFiles();
    }
    // The flag belongs to the process and outlives the fixture, so it is put back to true for the
    // tests that follow.
    void TearDown() override { ProcessFlags::setImmediateWrite(true); }

    // Finds the row of a parameter by its exact name, or gives nullptr if the table has none. The
    // table owns the item.
    QTreeWidgetItem* tableRow(CompareWindow* form, const QString& name) {
        // The search has to be recursive because parameters are children of the group rows; a
        // search of the top level would miss them.
        const auto found = form->table()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive,
                                                    CompareWindow::NameColumn);
        return found.isEmpty() ? nullptr : found.first();
    }
};

// Follows one window from the menu to the last taken value. The steps build on each other: the
// level, the filter and the number of differences carry over.
TEST_F(CompareWindowTest, FileMenuComparesTakesValuesAndSavesCsv) {
    const QString pathA = folder.dataFile("a.xml");
    const QString pathB = folder.dataFile("b.xml");
    const QString pathVic = folder.dataFile("vic.xml");
    ASSERT_TRUE(writeVariant("def_VIO.stp", pathA, {}));
    ASSERT_TRUE(writeVariant("def_VIO.stp", pathB,
                             {{"RS_Kp2", "7.5"}, {"Nrmax1", "100"}, {"AS_RegSpeed2", "1"}}));
    ASSERT_TRUE(writeVariant("def_VIC.stp", pathVic, {}));

    auto main = makeMainWindow();
    // With no schema open there is nothing to compare, so the command starts disabled.
    EXPECT_FALSE(main->compareWithSchemaAction->isEnabled());
    SchemaWindow* schema = main->openSchema(pathA);
    ASSERT_NE(schema, nullptr);
    main->updateActions();
    EXPECT_TRUE(main->compareWithSchemaAction->isEnabled());
    ASSERT_FALSE(schema->isModified());

    // Another type: a message, no window.
    files.openAnswers << pathVic;
    // The path queued in files.openAnswers stands for the user's choice of a file, so it has to be
    // added before the command is triggered.
    main->compareWithSchemaAction->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{CompareTexts::otherTypeText(pathVic, 2, 4)});
    // The refusal above was the first compare of this schema, so a null pointer proves that no
    // window was made.
    EXPECT_EQ(schema->compare()->lastWindow(), nullptr);
    recorder.clear();

    files.openAnswers << pathB;
    main->compareWithSchemaAction->trigger();
    CompareWindow* form = schema->compare()->lastWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(recorder.texts().isEmpty());
    EXPECT_EQ(form->headerText(), "Различий: 3");
    // The order is that of the tree, not of the list given to writeVariant(), which names RS_Kp2
    // first.
    EXPECT_EQ(form->shownNames(), (QStringList{"Nrmax1", "RS_Kp2", "AS_RegSpeed2"}));
    // Grouped like the tree: the set's row above its parameters.
    ASSERT_NE(tableRow(form, "Nrmax1"), nullptr);
    ASSERT_NE(tableRow(form, "Nrmax1")->parent(), nullptr);
    EXPECT_EQ(tableRow(form, "Nrmax1")->parent()->text(0), "Набор параметров 1");
    EXPECT_EQ(tableRow(form, "RS_Kp2")->parent()->text(0), "Набор параметров 2");

    // Filter and switch.
    QTest::keyClicks(form->filterEdit(), "nrmax");
    // The filter finds part of a name and ignores case, as "nrmax" leaves Nrmax1.
    EXPECT_EQ(form->shownNames(), QStringList{"Nrmax1"});
    form->onlyDifferencesBox()->setChecked(false);
    // With equal parameters shown as well, the filter matches more than the one difference, and it
    // has to stay in force when the switch changes.
    EXPECT_GT(form->shownNames().size(), 1);
    for (const QString& name : form->shownNames())
        EXPECT_TRUE(name.contains("nrmax", Qt::CaseInsensitive)) << name.toStdString();
    form->filterEdit()->clear();
    // Every row: names, units and values whole in their columns.
    const QFontMetrics metrics = form->table()->fontMetrics();
    // Filter and switch are both off at this point, so the widths are measured on the whole table
    // rather than on the three differences.
    for (QTreeWidgetItemIterator it(form->table()); *it; ++it) {
        for (int column : {int(CompareWindow::NameColumn), int(CompareWindow::UnitColumn),
                           int(CompareWindow::ValueAColumn), int(CompareWindow::ValueBColumn)}) {
            // The comparison is strict: a text exactly as wide as its column would leave no room
            // for the cell's margin and could be cut short.
            EXPECT_LT(metrics.horizontalAdvance((*it)->text(column)),
                      form->table()->columnWidth(column))
                << (*it)->text(column).toStdString();
        }
    }
    // Has to be back on before saving, since the CSV holds what is shown: a heading and three
    // differences make the four lines expected below.
    form->onlyDifferencesBox()->setChecked(true);

    // CSV of what is shown.
    const QString csvPath = folder.dataFile("compare.csv");
    files.saveAnswers << csvPath;
    form->saveButton()->click();
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding of the Cyrillic
    // text. Its three bytes are skipped before decoding.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList csvLines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(csvLines.size(), 4);
    // Index 0 is the heading and 1 is Nrmax1. The fields are group, caption, name, unit, A and B,
    // and the two semicolons in a row are the empty unit.
    EXPECT_EQ(csvLines[2], "Набор параметров 2;Кп РС;RS_Kp2;;5;7.5");

    // Taking B's value of RS_Kp2 goes through the commit, as if typed in the tree: at the
    // basic level the row is read-only and nothing is taken...
    QTreeWidgetItem* kp = tableRow(form, "RS_Kp2");
    ASSERT_NE(kp, nullptr);
    form->table()->setCurrentItem(kp);
    // The button is available even for a read-only row; the refusal comes when the value is taken,
    // with a message that names the parameter.
    ASSERT_TRUE(form->takeButton()->isEnabled());
    form->takeButton()->click();
    EXPECT_EQ(recorder.texts(),
              QStringList{"Значения не приняты (параметр недоступен для изменения):\nRS_Kp2"});
    EXPECT_FALSE(schema->isModified());
    EXPECT_EQ(schema->document().value("RS_Kp2"), "5");
    EXPECT_EQ(form->headerText(), "Различий: 3");
    recorder.clear();
    // ...above it the value enters the document and the tree, and the schema is modified.
    main->applyAccessLevel(AccessLevel::User);
    // The row is looked up again so that the test does not rely on items surviving the change of
    // level.
    kp = tableRow(form, "RS_Kp2");
    ASSERT_NE(kp, nullptr);
    form->table()->setCurrentItem(kp);
    form->takeButton()->click();
    EXPECT_TRUE(schema->isModified());
    EXPECT_DOUBLE_EQ(schema->document().number("RS_Kp2"), 7.5);
    // The tree has to show the new value as well; a change made in the document alone would leave
    // the two apart.
    EXPECT_EQ(schema->editor()->findRow(TreeKind::Main, "RS_Kp2")->text(clnValue), "7.5");
    EXPECT_EQ(form->headerText(), "Различий: 2");
    // The row of RS_Kp2 is now equal on both sides and drops out of the list of differences at
    // once.
    EXPECT_EQ(form->shownNames(), (QStringList{"Nrmax1", "AS_RegSpeed2"}));
    // B's file is never touched.
    SchemaDocument b;
    // Read again from disk, because the window's own copy of B could not show whether the file was
    // written.
    ASSERT_TRUE(b.load(pathB));
    EXPECT_EQ(b.value("RS_Kp2"), "7.5");
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

TEST_F(CompareWindowTest, TakingTheSpeedUnitWithASpeedKeepsTheSpeedAndShowsTheNewUnit) {
    const QString pathA = folder.dataFile("a.xml");
    const QString pathB = folder.dataFile("b.xml");
    ASSERT_TRUE(writeVariant("def_VIO.stp", pathA, {{"Units_Nr", "0"}}));
    // B differs in the unit and in the speed, so taking both at once makes the order of the two
    // steps matter.
    ASSERT_TRUE(writeVariant("def_VIO.stp", pathB, {{"Units_Nr", "1"}, {"Nrmax1", "100"}}));
    auto main = makeMainWindow();
    SchemaWindow* schema = main->openSchema(pathA);
    ASSERT_NE(schema, nullptr);
    // The test needs both rows to be editable, since a refused one would leave its difference in
    // place.
    main->applyAccessLevel(AccessLevel::Setup);
    files.openAnswers << pathB;
    main->compareWithSchemaAction->trigger();
    CompareWindow* form = schema->compare()->lastWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->headerText(), "Различий: 2");

    // The unit row first in the selection: B's speed is still taken in the units it is shown in.
    for (const char* name : {"Units_Nr", "Nrmax1"}) {
        QTreeWidgetItem* row = tableRow(form, name);
        ASSERT_NE(row, nullptr) << name;
        // Adds to the selection instead of replacing it, so both rows are taken by one press of
        // the button.
        row->setSelected(true);
    }
    // Switching the unit first would read a speed shown as 954.9 об/мин as 954.9 Гц. Read in its
    // own unit it gives about 99.997, and that rounding is why the check below allows 0.01.
    form->takeButton()->click();
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
    EXPECT_EQ(schema->document().integer("Units_Nr"), 1);
    // Through the shown text, at the decimals the tree keeps.
    EXPECT_NEAR(schema->document().number("Nrmax1"), 100.0, 0.01);
    // The rounded speed counts as equal to B's 100, since both give the same text.
    EXPECT_EQ(form->headerText(), "Различий: 0");
    // Every row now reads as both trees show it in the new unit.
    form->onlyDifferencesBox()->setChecked(false);
    // Equal rows are hidden by default, so this one can be found only after the switch is turned
    // off.
    QTreeWidgetItem* speed = tableRow(form, "Nrmax1");
    ASSERT_NE(speed, nullptr);
    const ParameterRow* treeRow = schema->editor()->findRow(TreeKind::Main, "Nrmax1");
    EXPECT_EQ(speed->text(CompareWindow::UnitColumn), treeRow->text(clnUnit));
    EXPECT_EQ(speed->text(CompareWindow::UnitColumn), "Гц");
    EXPECT_EQ(speed->text(CompareWindow::ValueAColumn), treeRow->text(clnValue));
    // Column B is checked too: it has to be converted to the new unit along with A, although B's
    // file has not changed.
    EXPECT_EQ(speed->text(CompareWindow::ValueBColumn), treeRow->text(clnValue));
}

// The window and the command line list the same rows: changes the drive keeps below the
// decimals the tree shows, and, for a schema window of a type the program knows only from files
// (it builds no trees), just the values that differ.
TEST_F(CompareWindowTest, TheWindowListsTheRowsTheCommandLineLists) {
    struct Case {
        const char* what;
        const char* file;
        QList<QPair<QString, QString>> inA;
        QList<QPair<QString, QString>> inB;
        QStringList differing;
    };
    const Case cases[] = {
        {"seconds", "def_VIC.stp", {}, {{"RTr_TRtr3", "5.003"}}, {"RTr_TRtr3"}},
        {"percent", "def_SIO.stp", {}, {{"FFS_Level_PS2", "120.3"}}, {"FFS_Level_PS2"}},
        {"a schema without trees",
         "def_VIO.stp",
         {{"SchemaType", "5"}},
         {{"SchemaType", "5"}, {"RS_Kp2", "7.5"}, {"AS_RegSpeed2", "1"}},
         {"RS_Kp2", "AS_RegSpeed2"}},
    };
    for (const Case& c : cases) {
        const QString pathA = folder.dataFile("a.xml");
        const QString pathB = folder.dataFile("b.xml");
        ASSERT_TRUE(writeVariant(c.file, pathA, c.inA)) << c.what;
        ASSERT_TRUE(writeVariant(c.file, pathB, c.inB)) << c.what;

        const CommandResult r = runCompare({"--compare", pathA, pathB});
        EXPECT_EQ(r.code, CompareCommand::Different) << c.what;
        QStringList listed;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
            listed << line.section('\t', 0, 0);
        EXPECT_EQ(listed, c.differing) << c.what << ": " << r.out.toStdString();

        auto main = makeMainWindow();
        SchemaWindow* schema = main->openSchema(pathA);
        ASSERT_NE(schema, nullptr) << c.what;
        recorder.clear();
        files.openAnswers << pathB;
        main->compareWithSchemaAction->trigger();
        CompareWindow* form = schema->compare()->lastWindow();
        ASSERT_NE(form, nullptr) << c.what;
        EXPECT_EQ(form->shownNames(), c.differing) << c.what;
        form->onlyDifferencesBox()->setChecked(false);
        for (const CompareModel::Row& row : form->rows()) {
            EXPECT_TRUE(row.inA && row.inB) << c.what << ": " << row.name.toStdString();
            EXPECT_NE(row.valueA, CompareModel::missingText()) << row.name.toStdString();
        }
    }
}

// Taking B's value takes it as B's document holds it: a change below the decimals the tree
// shows is taken whole, and the row no longer differs.
TEST_F(CompareWindowTest, TakingAValueBelowTheShownDecimalsTakesItWhole) {
    const QString pathA = folder.dataFile("a.xml");
    const QString pathB = folder.dataFile("b.xml");
    ASSERT_TRUE(writeVariant("def_VIC.stp", pathA, {}));
    ASSERT_TRUE(writeVariant("def_VIC.stp", pathB, {{"RTr_TRtr3", "5.003"}}));
    auto main = makeMainWindow();
    SchemaWindow* schema = main->openSchema(pathA);
    ASSERT_NE(schema, nullptr);
    main->applyAccessLevel(AccessLevel::Setup);
    files.openAnswers << pathB;
    main->compareWithSchemaAction->trigger();
    CompareWindow* form = schema->compare()->lastWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->shownNames(), QStringList{"RTr_TRtr3"});
    QTreeWidgetItem* row = tableRow(form, "RTr_TRtr3");
    ASSERT_NE(row, nullptr);
    form->table()->setCurrentItem(row);
    form->takeButton()->click();
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
    EXPECT_EQ(schema->document().value("RTr_TRtr3"), "5.003");
    EXPECT_EQ(form->headerText(), "Различий: 0");
}

TEST_F(CompareWindowTest, ADamagedFileGivesTheLoadMessage) {
    const QString pathA = folder.dataFile("a.xml");
    const QString damaged = folder.dataFile("damaged.xml");
    ASSERT_TRUE(writeVariant("def_VIO.stp", pathA, {}));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The elements Schema and Body are left open, so the text is malformed however short it is.
    f.write("<Schema><Body><Monitor/>");
    // Closing writes the buffered bytes out; without it the program could find an empty file.
    f.close();

    auto main = makeMainWindow();
    SchemaWindow* schema = main->openSchema(pathA);
    ASSERT_NE(schema, nullptr);
    files.openAnswers << damaged;
    main->compareWithSchemaAction->trigger();
    EXPECT_EQ(recorder.texts(), QStringList{CompareTexts::loadFailedText(damaged)});
    EXPECT_EQ(schema->compare()->lastWindow(), nullptr);
    EXPECT_FALSE(schema->isModified());
}

// ---- against the simulated drive ----

class CompareDriveTest : public CompareWindowTest {
protected:
    // A new VIC-32 А schema, connected to the drive at level 1 and received from it, so that
    // schema and drive start equal.
    SchemaWindow* connectedSchema(MainWindow* main) {
        // Creates the schema and connects it to the simulated drive; a null result is passed on so
        // that the calling test stops with its own message.
        SchemaWindow* form = onlineNewSchema(*main, drive);
        if (!form)
            return nullptr;
        EXPECT_FALSE(form->compareWithDriveAction->isEnabled()); // basic level
        main->applyAccessLevel(AccessLevel::User);
        EXPECT_TRUE(form->compareWithDriveAction->isEnabled());
        form->receiveAllAction->trigger();
        // Receiving goes on after trigger() returns, and the action is disabled until it ends, so
        // its return to enabled marks the end. A timeout gives nullptr.
        if (!waitUntil([&] { return form->receiveAllAction->isEnabled(); }, 20000))
            return nullptr;
        return form;
    }

    // A member of the fixture, so each test gets a drive of its own and one killed by a test does
    // not affect the next.
    DriveSimProcess drive;
};

TEST_F(CompareDriveTest, ThreeRegistersChangedInTheDriveAreTheRowsAndTakingOneWritesIt) {
    // The last part of the test expects a taken value to reach the drive by itself, which depends
    // on this flag.
    ProcessFlags::setImmediateWrite(true);
    auto main = makeMainWindow();
    SchemaWindow* schema = connectedSchema(main.get());
    ASSERT_NE(schema, nullptr) << recorder.texts().join('|').toStdString();
    ASSERT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
    // Clears what connecting and receiving may have left, so the later checks of the flag speak of
    // the compare alone.
    schema->setModified(false);

    // Three changes on the drive's side: two registers (sets 1 and 2) and a bit.
    const int kp1 = drive.get("RS_Kp1");
    const int kp2 = drive.get("RS_Kp2");
    const int tr = drive.get("TR_Ena1");
    // The values are raw register counts. The offsets differ between the two registers, so
    // mixed-up rows would not pass for each other.
    drive.set("RS_Kp1", kp1 + 40);
    drive.set("RS_Kp2", kp2 + 20);
    // Flips the bit whatever its state: 0 becomes 1 and 1 becomes 0.
    drive.set("TR_Ena1", 1 - tr);
    // The complete document is kept as bytes, so a change anywhere in it is noticed, not just in
    // the three parameters.
    const QByteArray before = schema->document().toBytes();

    schema->compareWithDriveAction->trigger();
    // Checked right after the trigger, while the read is still running: a second compare is barred
    // and the stop command is available.
    EXPECT_FALSE(schema->compareWithDriveAction->isEnabled());
    EXPECT_TRUE(schema->stopTransferAction->isEnabled());
    // The window opens when the read has finished, so its appearance is what the test waits for.
    ASSERT_TRUE(waitUntil([&] { return schema->compare()->lastWindow() != nullptr; }, 20000))
        << recorder.texts().join('|').toStdString();
    CompareWindow* form = schema->compare()->lastWindow();
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
    EXPECT_EQ(form->shownNames(), (QStringList{"TR_Ena1", "RS_Kp1", "RS_Kp2"}));
    EXPECT_EQ(form->headerText(), "Различий: 3");
    // The window's document, views and modified flag are as they were.
    EXPECT_EQ(schema->document().toBytes(), before);
    EXPECT_FALSE(schema->isModified());
    // The end of the read releases the command again, with the window still open.
    EXPECT_TRUE(schema->compareWithDriveAction->isEnabled());

    // Taking the drive's RS_Kp1 into the schema, online with immediate writing, writes it:
    // the drive, changed once more meanwhile, gets the value back.
    const RegisterRow* row = schema->registerMap().findRow("RS_Kp1");
    // The row supplies the scale between register counts and the value in the document, needed for
    // the check below.
    ASSERT_NE(row, nullptr);
    // The drive goes back to kp1 while the window still holds kp1 + 40. Without this the register
    // would already have the expected value, and the last check would pass with nothing written.
    drive.set("RS_Kp1", kp1);
    QTreeWidgetItem* item =
        form->table()
            ->findItems("RS_Kp1", Qt::MatchExactly | Qt::MatchRecursive, CompareWindow::NameColumn)
            .value(0);
    ASSERT_NE(item, nullptr);
    form->table()->setCurrentItem(item);
    form->takeButton()->click();
    EXPECT_TRUE(schema->isModified());
    // The document holds scaled values, so the raw count is multiplied by the row's scale.
    EXPECT_NEAR(schema->document().number("RS_Kp1"), (kp1 + 40) * row->scale, 1e-9);
    // The write reaches the drive some time after the click, so the register is polled instead of
    // being read once.
    EXPECT_TRUE(waitUntil([&] { return drive.get("RS_Kp1") == kp1 + 40; }, 5000));
}

TEST_F(CompareDriveTest, ADriveLostMidReadOpensNoWindowUnlessAsked) {
    auto main = makeMainWindow();
    SchemaWindow* schema = connectedSchema(main.get());
    ASSERT_NE(schema, nullptr) << recorder.texts().join('|').toStdString();
    recorder.clear();
    const QByteArray before = schema->document().toBytes();

    struct Case {
        MessageSink::Button answer;
        bool windowOpens;
    };
    // Stopped by the user: asked, and "Нет" opens nothing; "Да" opens the half.
    for (const Case& c : {Case{MessageSink::No, false}, Case{MessageSink::Yes, true}}) {
        recorder.clear();
        recorder.answers << c.answer;
        CompareWindow* previous = schema->compare()->lastWindow();
        schema->compareWithDriveAction->trigger();
        ASSERT_TRUE(schema->stopTransferAction->isEnabled());
        schema->stopTransferAction->trigger();
        ASSERT_TRUE(waitUntil([&] { return !schema->compare()->driveReadRunning(); }, 20000));
        EXPECT_EQ(recorder.texts(), QStringList{CompareCommands::partialReadQuestion()});
        EXPECT_EQ(schema->compare()->lastWindow() != previous, c.windowOpens);
    }
    EXPECT_EQ(schema->document().toBytes(), before);

    // The drive goes away mid-read: the link's own message, then the question.
    recorder.clear();
    recorder.answers << MessageSink::No;
    CompareWindow* previous = schema->compare()->lastWindow();
    schema->compareWithDriveAction->trigger();
    drive.kill();
    ASSERT_TRUE(waitUntil([&] { return !schema->compare()->driveReadRunning(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return recorder.texts().size() >= 2; }, 5000));
    EXPECT_EQ(recorder.texts().constLast(), CompareCommands::partialReadQuestion());
    EXPECT_EQ(recorder.texts().constFirst(), "Не удалось установить связь с устройством!");
    EXPECT_EQ(schema->compare()->lastWindow(), previous);
    EXPECT_EQ(schema->document().toBytes(), before);
}

} // namespace
