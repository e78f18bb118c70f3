// What the program sends to a drive, action by action, through its own windows against the
// simulated drive, under RTU and under ASCII: a read-only action puts no write on the line, a
// write action exactly its own writes and nothing else. A failing row names the frames that
// should not have been sent, decoded into parameters.
#include "core/process_flags.h"
#include "core/schema_document.h"
#include "gui/live/active_set_dialog.h"
#include "gui/live/control_panel.h"
#include "gui/live/live_monitors.h"
#include "gui/live/live_operations.h"
#include "gui/live/reference_track_bar.h"
#include "gui/live/two_position_switch.h"
#include "gui/params/editor_views.h"
#include "gui/params/param_tree.h"
#include "gui/scope/oscilloscope_window.h"
#include "gui/windows/about_dialog.h"
#include "gui/windows/access_levels.h"
#include "gui/windows/compare_commands.h"
#include "gui/windows/compare_window.h"
#include "gui/windows/connection_dialog.h"
#include "gui/windows/direct_address_dialog.h"
#include "gui/windows/help_viewer.h"
#include "gui/windows/main_window.h"
#include "gui/windows/password_dialog.h"
#include "gui/windows/schema_params_dialog.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"
#include "gui/windows/traffic_window.h"
#include "link/drive_link.h"
#include "link/request_numbers.h"
#include "link/section_transfer.h"
#include "link/transfer_names.h"
#include "link/transfer_tables.h"
#include "live/cyclogram.h"
#include "live/procedures.h"
#include "modbus/modbus_master.h"
#include "params/parameter_row.h"
#include "params/schema_editor.h"
#include "support/app_fixture.h"
#include "support/drive_sim_process.h"
#include "support/frame_audit.h"
#include "support/schema_link.h"
#include "support/window_steps.h"
#include "support/write_check.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <cmath>
#include <cstdio>

namespace {

// Turns the об/мин of the profile files into the rad/s the reference is stored in. The factor is
// about 9.549, so 300 об/мин is expected on the line as 31.416 rad/s.
const double rpmPerRadS = 30.0 / M_PI;
// A stored reference is a 16.16 pair: 1/65536 rad/s apart.
constexpr double referenceTolerance = 0.001;

// An action is over when the link is idle and no write has followed for this long. A write that
// comes later still is charged to the next row, so it cannot pass unseen.
constexpr int QuietMs = 700;

// The profile played to its end: 300 and -150 об/мин are sent, the last row's 600 is not,
// then 0.
const char playedProfile[] = "1 300 400 2\n2 -150 400 3\n3 600 300 0\n";
// A profile whose first row lasts long enough to be stopped.
const char stoppedProfile[] = "1 450 60000 2\n2 0 0 0\n";

// The drive's own change of its maximum speed while the parameter is watched: 150 rad/s.
constexpr int changedNrmaxWord = 4800;

// Parameter values typed into the tree, and the words their scale 0.05 makes of them.
struct TreeEntry {
    // The name is looked up twice, in the tree to find the row and in the register map to build
    // the expected write, so it must exist in both.
    const char* name;
    const char* typed;
    // The typed number divided by the scale: 6 / 0.05 = 120, 7 / 0.05 = 140, 2 / 0.05 = 40. A new
    // entry needs its word worked out the same way.
    int word;
};
// Shares RS_Kp1 with the deferred entries but with another value, 6 against 7, so the later
// deferred edit is a real change and not the same number typed again.
const TreeEntry immediateEntry = {"RS_Kp1", "6", 120};
// The order counts. The edited rows of the tree are compared with this list as it stands, and the
// expected writes are built in the same sequence.
const TreeEntry deferredEntries[] = {{"RS_Kp1", "7", 140}, {"RS_Ki1", "2", 40}};

// Declared ahead because AuditRow holds pointers to members of this class, while the class in turn
// declares its table of AuditRow.
class WriteAuditTest;

// One action of the program and what it may send.
struct AuditRow {
    // Identifies the row in the failure trace and in the printed summary. It takes no part in the
    // check itself.
    const char* action;
    // Drives the windows; returns once the action's own work has ended.
    void (WriteAuditTest::*run)();
    // The writes the action must send, in order, asked once the line is quiet again; none for
    // a read-only action.
    QVector<ExpectedWrite> (WriteAuditTest::*expected)() = nullptr;
    // Nothing goes on the line ahead of the action's first write.
    bool writeGoesFirst = false;
    // Each register write is read back.
    bool readBack = false;
};

class WriteAuditTest : public AppTest, public ::testing::WithParamInterface<bool> {
public:
    // Only declared here, since the table takes the addresses of the methods below. Its length
    // comes from the definition after the class, and the test body, placed after that, can use
    // std::size on it.
    static const AuditRow rows[];

    // False is RTU, true is ASCII. The same answer sets the simulator's mode and the choice in the
    // connection dialog, so the two ends cannot drift apart.
    bool ascii() const { return GetParam(); }

    // ---- session ---------------------------------------------------------------------------

    void startSession() {
        // The delivered files go in first and the profile is written after them, before the main
        // window is made. The other order could let the delivered files replace the profile the
        // later rows count on.
        folder.useDeliveredSysFiles();
        writeProfile(playedProfile);
        DriveSimProcess::Config config;
        config.type = QStringLiteral("VIC");
        config.size = 4;
        config.mode = ascii() ? QStringLiteral("ascii") : QStringLiteral("rtu");
        config.baud = 115200;
        drive = std::make_unique<DriveSimProcess>(config);
        QString error;
        // An ASSERT leaves only the method it stands in. The test body therefore asks
        // HasFatalFailure after this method, or it would go on with null pointers.
        ASSERT_TRUE(drive->start(&error)) << error.toStdString();
        drive->usePort(1);

        main = makeMainWindow();
        // The handler is put in place before newSchema, which shows the dialog and comes back only
        // with the finished window. Once the window exists, the refusing handler takes over.
        onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
            d.setName(QStringLiteral("Привод"));
            d.setTypeIndex(1);  // VIC
            d.setPowerIndex(3); // 32 А, the simulator's size 4
            d.confirm();
            return d.result();
        });
        form = main->newSchema();
        refuseOtherDialogs();
        ASSERT_NE(form, nullptr);
        panel = form->findChild<ControlPanel*>();
        ASSERT_NE(panel, nullptr);
        // The audit listens to the master of this one schema window, and it does so before the
        // connection is made, so the identification frames of the first row are already recorded.
        audit.attach(form->link()->master());
        // Keeps a pointer into the schema window's register map, so it must not be used after that
        // window is gone.
        check = std::make_unique<WriteCheck>(&form->registerMap());
    }

    // A dialog no row asked for is a failure, not a hang.
    void refuseOtherDialogs() {
        // Rejecting lets the action that raised the dialog return, so the remaining rows still
        // run. The failure is recorded under the row in progress. Helpers that install their own
        // handler call this method again afterwards.
        onDialog<QDialog>([](QDialog& d) {
            ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
            return int(QDialog::Rejected);
        });
    }

    void writeProfile(const char* text) {
        // Opening truncates the file, which matters on the second call: the profile to be stopped
        // is shorter than the first one, and leftover rows would otherwise stay behind it. The
        // file is closed when the object goes out of scope.
        QFile file(folder.sysFile(QStringLiteral("cyclogram.cgm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // True while monitoring or the oscilloscope keeps asking the drive. Settle uses it because
    // requests may be outstanding at any moment then, without the action being unfinished.
    bool polling() const {
        const ModbusMaster* master = form->link()->master();
        return master->isPolling(Request::Monitoring) || master->isPolling(Request::Oscilloscope);
    }

    // Waits until the link is idle and no write has gone out for QuietMs.
    bool settle() {
        // The upper limit for the whole wait, in milliseconds. Reaching it returns false, which
        // runRow reports as a line that did not come to rest.
        QDeadlineTimer bound(20000);
        // Counts from the start of the session, not of the row. Only a change in the number
        // matters here, and each change starts the quiet time again: a write 600 ms into the wait
        // puts the earliest return at 1300 ms.
        int writes = audit.writeCountSince(0);
        QElapsedTimer quiet;
        quiet.start();
        while (!bound.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
            const int now = audit.writeCountSince(0);
            if (now != writes) {
                writes = now;
                quiet.restart();
            }
            // An empty queue is asked for unless polling goes on, when it might never be seen
            // empty. The transfer is asked separately below, because a long run of reads sends no
            // write for longer than QuietMs and would otherwise pass for rest.
            const bool idle = form->link()->master()->pendingCount() == 0 || polling();
            if (idle && quiet.elapsed() >= QuietMs && !form->transfer()->isRunning())
                return true;
        }
        return false;
    }

    // Frames since the row began that read the register or coil at that address.
    int readsOf(int address) const {
        // Counts frames, not registers: a block read that spans the address adds one, however many
        // registers it fetches. The live rows wait on this number to know that polling really
        // reached the drive.
        int n = 0;
        for (const FrameAudit::Frame& f : audit.since(rowMark))
            n += f.isRead() && f.covers(address);
        return n;
    }
    int addressOf(const QString& name) const {
        // An unknown name is recorded as a failure and gives -1. EXPECT is used because a method
        // that returns a value cannot contain an ASSERT.
        const RegisterRow* row = form->registerMap().findRow(name);
        EXPECT_NE(row, nullptr) << name.toStdString();
        return row ? row->addr : -1;
    }
    // Reference writes since the row began.
    int referenceWrites() const {
        // Lets an action wait for a reference that goes out with a delay, so that the write falls
        // into its own row and not into the next.
        int n = 0;
        const int step0 = addressOf(QStringLiteral("Step0Nr"));
        for (const FrameAudit::Frame& f : audit.writesSince(rowMark))
            n += f.covers(step0);
        return n;
    }

    // Runs one row and checks what went out; true when the row held.
    bool runRow(const AuditRow& row) {
        SCOPED_TRACE(row.action);
        // Taken before the action starts. Since runRow ends its wait before the next row begins,
        // the marks leave no gap, and a late write lands in the following row's frames.
        rowMark = audit.mark();
        // Position in the message log, so that the failure text quotes only the messages that came
        // up during this row.
        const int messagesBefore = int(recorder.entries.size());
        const int failuresBefore = failures();
        (this->*row.run)();
        EXPECT_TRUE(settle()) << "the line did not come to rest";
        // Asked after settling because several of the expectations are computed from what the
        // action left behind, such as the value now shown on the panel, the DIRECT state or the
        // register dump. A row without the second pointer gets an empty list, so a single write
        // fails it.
        const QVector<ExpectedWrite> expected =
            row.expected ? (this->*row.expected)() : QVector<ExpectedWrite>();
        const QVector<FrameAudit::Frame> sent = audit.since(rowMark);
        const QVector<FrameAudit::Frame> writes = audit.writesSince(rowMark);
        const QStringList messages = recorder.texts().mid(messagesBefore);
        const QString context = QStringLiteral("\nall frames of the action:\n%1\nmessages: %2")
                                    .arg(FrameAudit::describe(sent),
                                         messages.isEmpty() ? QStringLiteral("none")
                                                            : messages.join(QStringLiteral(" | ")));

        // The writes are compared as a whole with the expected list: a missing one, an extra one
        // or a wrong value comes back as text, and empty text means they agree.
        const QString mismatch = check->mismatch(expected, writes);
        EXPECT_TRUE(mismatch.isEmpty())
            << "\"" << row.action << "\" sent other writes than its own:\n"
            << mismatch.toStdString() << context.toStdString();
        // Compares with the first frame of any kind, reads included, so a status poll sent ahead
        // of the write fails the row even though the list of writes is right.
        if (row.writeGoesFirst && !expected.isEmpty()) {
            EXPECT_TRUE(!sent.isEmpty() && check->matches(expected.first(), sent.first()))
                << "\"" << row.action
                << "\": " << WriteCheck::describe(expected.first()).toStdString()
                << " is not the first frame after the action" << context.toStdString();
        }
        if (row.readBack) {
            // For each register write, a later frame of the same row has to read its first
            // address. A read made before the write proves nothing about what the drive took, so
            // the inner search starts at i + 1. Coil writes are passed over.
            for (int i = 0; i < sent.size(); ++i) {
                if (!sent.at(i).isRegisterWrite())
                    continue;
                bool readBack = false;
                for (int j = i + 1; j < sent.size() && !readBack; ++j)
                    readBack = sent.at(j).isRead() && sent.at(j).covers(sent.at(i).address);
                EXPECT_TRUE(readBack)
                    << "\"" << row.action << "\": no read-back of "
                    << sent.at(i).describe().toStdString() << context.toStdString();
            }
        }
        // Compares failure counts, so a failed EXPECT inside the action or its expectation also
        // marks the row as FAIL, not just the checks made here.
        return failures() == failuresBefore;
    }

    static int failures() {
        // Counts the failed parts of the running test so far. GoogleTest's own flag would stay set
        // after the first bad row and could not tell which later rows held.
        const ::testing::TestResult* result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int n = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            n += result->GetTestPartResult(i).failed();
        return n;
    }

    // ---- helpers the rows share ------------------------------------------------------------

    ParamTree* tree() const { return EditorViews::of(form->editor())->tree(TreeKind::Main); }

    // The parameter tree's value cell of that row, its editor opened as by the user.
    QWidget* openEditor(const QString& name) {
        // Brings the row into a state where a cell editor can open: page shown, parents expanded,
        // row scrolled into view and made current. Returns null with a failure recorded if the row
        // or the editor is missing.
        form->setCurrentPage(SchemaWindow::ParamsPage);
        ParameterRow* row = form->editor()->findRow(TreeKind::Main, name);
        EXPECT_NE(row, nullptr) << name.toStdString();
        if (!row)
            return nullptr;
        // Goes from the direct parent up to the root, since a row nested several levels deep stays
        // hidden as long as one of its ancestors is collapsed.
        for (ParameterRow* p = row->parent(); p; p = p->parent())
            tree()->setRowExpanded(p, true);
        tree()->scrollToRow(row);
        tree()->setFocus();
        tree()->setCurrentRow(row, clnValue);
        const QModelIndex index = tree()->cellIndex(row, clnValue);
        tree()->edit(index);
        QWidget* editor = tree()->indexWidget(index);
        EXPECT_NE(editor, nullptr) << "no editor for " << name.toStdString();
        return editor;
    }
    void typeInTree(const QString& name, const QString& text) {
        // qobject_cast gives null both for a null pointer and for an editor of another kind, so
        // the one check below covers a missing row and a row that is edited by choice.
        auto* edit = qobject_cast<QLineEdit*>(openEditor(name));
        if (!edit) {
            ADD_FAILURE() << name.toStdString() << " has no number editor";
            return;
        }
        // Selects the old text so that the typed characters replace it. Without this, 6 would be
        // added to the digits already in the field.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // The editor closes with its commit; only then is the value in the schema.
        QPointer<QLineEdit> closing(edit);
        // The editor may be hidden or deleted when it closes. QPointer turns null on deletion, so
        // both count as closed and a deleted widget is not touched.
        EXPECT_TRUE(waitUntil([&] { return closing.isNull() || !closing->isVisible(); }, 3000));
    }
    // Picks the neighbouring choice of a choice row with the arrow key.
    void stepChoiceInTree(const QString& name, Qt::Key key) {
        auto* box = qobject_cast<QComboBox*>(openEditor(name));
        if (!box) {
            ADD_FAILURE() << name.toStdString() << " has no choice editor";
            return;
        }
        // No Return follows the arrow. The wait below relies on the changed choice closing the
        // editor by itself, and the direction of the key must lead to an existing neighbour, or
        // nothing changes and the wait runs out.
        QTest::keyClick(box, key);
        QPointer<QComboBox> closing(box);
        EXPECT_TRUE(waitUntil([&] { return closing.isNull() || !closing->isVisible(); }, 3000));
    }

    // Enters a reference as the user would, in the unit the panel currently shows. The expected
    // write has to be converted from that unit, which referenceWrite does.
    void typeReference(const QString& text) {
        form->setCurrentPage(SchemaWindow::ModesPage);
        QLineEdit* edit = panel->referenceEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QAction* treeMenuAction(const QString& text) const {
        // Matches the visible text of the item exactly, so rewording the menu breaks the lookup.
        // Null is returned with a failure recorded, and the caller has to check it before
        // triggering.
        for (QAction* a : tree()->actions()) {
            if (a->text() == text)
                return a;
        }
        ADD_FAILURE() << "no context menu item " << text.toStdString();
        return nullptr;
    }

    bool login(AccessLevel choice, const QString& password) {
        bool accepted = false;
        onDialog<PasswordDialog>([&](PasswordDialog& d) {
            // Uses the enum value as the index in the list, so the order of AccessLevel and the
            // order of the choices in the dialog have to stay the same.
            d.levelChoice()->setCurrentIndex(static_cast<int>(choice));
            d.passwordField()->setText(password);
            d.confirmButton()->click();
            accepted = d.result() == QDialog::Accepted;
            // A refused password leaves the dialog open. Rejecting it here ends the dialog and
            // lets login report false instead of waiting for input that never comes.
            if (!accepted)
                d.reject();
            return d.result();
        });
        main->showAccessDialogAction->trigger();
        // Besides refusing later dialogs, this replaces a handler that refers to the local
        // variable above, which is gone once the method returns.
        refuseOtherDialogs();
        return accepted;
    }

    template <class D> void cancelDialog(QAction* action) {
        // Counts the openings, because a disabled action would also send no write and the row
        // would pass without having tested anything. Exactly one is required, so a second opening
        // fails too.
        int shown = 0;
        onDialog<D>([&shown](D& d) {
            ++shown;
            d.reject();
            return int(QDialog::Rejected);
        });
        action->trigger();
        refuseOtherDialogs();
        EXPECT_EQ(shown, 1) << "the dialog did not open";
    }

    void waitForTransfer(QAction* action) { runTransfer(form, action); }

    void clickSwitch(TwoPositionSwitch* sw) {
        // The switch must be on the visible page to take a mouse click. The click only flips it,
        // so whether it goes on or off follows from the state the earlier rows left.
        form->setCurrentPage(SchemaWindow::ModesPage);
        QTest::mouseClick(sw, Qt::LeftButton);
    }

    void chooseActiveSet(int set) {
        int shown = 0;
        onDialog<ActiveSetDialog>([&](ActiveSetDialog& d) {
            ++shown;
            // Sets are numbered from 1 for the user and rows of the list from 0: set 2 is row 1.
            d.setList()->setCurrentRow(set - 1);
            QTest::mouseClick(d.applyButton(), Qt::LeftButton);
            return d.result();
        });
        form->selectParamSetAction->trigger();
        refuseOtherDialogs();
        EXPECT_EQ(shown, 1);
        // Checks the program's own idea of the active set, in the user's numbering. What the drive
        // was sent is checked apart from this, by the word in set1 or set2.
        EXPECT_EQ(form->currParamSet(), set);
    }

    // The reference write the panel owes for a value shown in its field.
    ExpectedWrite referenceWrite(double shown) const {
        // The panel's factor turns the shown unit back into the stored one: with a factor of
        // 9.549, a shown 600 is expected as 62.83.
        const double factor = form->editor()->referenceState().factor;
        // With DIRECT on the drive gets the negated value, so a shown 300 is expected as -31.416.
        // The state is read when the expectation is built, after the row has settled, so a row
        // must not change DIRECT and expect a reference under the old sign.
        const double sign = form->link()->engine()->driveState().direct() ? -1.0 : 1.0;
        return check->pair(QStringLiteral("Step0Nr"), shown * sign / factor, referenceTolerance);
    }

    // Triggers the action with the answer given to the one question it must ask.
    void answered(QAction* action, MessageSink::Button answer, const QString& question) {
        const int before = int(recorder.entries.size());
        recorder.answers = {answer};
        action->trigger();
        recorder.answers.clear();
        EXPECT_EQ(recorder.texts().mid(before).value(0), question);
    }

    // ---- the actions -------------------------------------------------------------------------

    void connectDrive() {
        const int mode = ascii() ? 1 : 0;
        onDialog<ConnectionDialog>([mode](ConnectionDialog& d) {
            d.portBox()->setCurrentIndex(0);
            d.modeBox()->setCurrentIndex(mode);
            d.baudBox()->setCurrentText(QStringLiteral("115200"));
            d.connectPressed();
            return int(QDialog::Accepted);
        });
        main->connectionSettingsAction->trigger();
        refuseOtherDialogs();
        ASSERT_TRUE(waitUntil([&] { return form->isOnline(); }, 10000))
            << recorder.texts().join('|').toStdString();
        EXPECT_EQ(form->link()->master()->protocolMode(), ascii() ? 1 : 0);
    }
    void readStatusLine() {
        QSignalSpy looked(form->liveMonitors()->statusLine(), &StatusLine::lookChanged);
        form->readStatusLineAction->trigger();
        EXPECT_TRUE(looked.count() > 0 || looked.wait(5000));
    }
    void receiveAll() { waitForTransfer(form->receiveAllAction); }
    // One parameter at a time: every value comes back through the tree's commit.
    void receiveAllCompatible() {
        main->compatibilityModeAction->trigger();
        ASSERT_TRUE(ProcessFlags::compatibility());
        waitForTransfer(form->receiveAllAction);
        main->compatibilityModeAction->trigger();
        EXPECT_FALSE(ProcessFlags::compatibility());
    }
    void monitor() { monitorBriefly(form); }
    void openAndCloseOscilloscope() {
        main->openOscilloscopeAction->trigger();
        QPointer<OscilloscopeWindow> scope = main->oscilloscope();
        ASSERT_NE(scope, nullptr);
        scope->close();
        EXPECT_TRUE(waitUntil([&] { return scope.isNull(); }, 3000));
    }
    void recordOscilloscope() {
        main->openOscilloscopeAction->trigger();
        QPointer<OscilloscopeWindow> scope = main->oscilloscope();
        ASSERT_NE(scope, nullptr);
        auto* box = scope->findChild<QComboBox*>(QStringLiteral("cxComboBox1"));
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(box->findText(QStringLiteral("Скорость Nr")));
        scope->startRecordingAction->trigger();
        ASSERT_TRUE(scope->isRunning()) << recorder.texts().join('|').toStdString();
        const int variable = addressOf(scope->selectedNames().value(0));
        EXPECT_TRUE(waitUntil([&] { return readsOf(variable) >= 3; }, 10000));
        scope->stopRecordingAction->trigger();
        EXPECT_FALSE(scope->isRunning());
        scope->close();
        EXPECT_TRUE(waitUntil([&] { return scope.isNull(); }, 3000));
    }
    void changeUnitDeferred() {
        main->deferredWriteAction->trigger();
        ASSERT_TRUE(main->deferredWriteAction->isChecked());
        stepChoiceInTree(QStringLiteral("Units_Nr"), Qt::Key_Down); // об/мин -> Гц
        EXPECT_EQ(form->editor()->displayUnits().speedIndex, 1);
        main->deferredWriteAction->trigger();
        EXPECT_FALSE(main->deferredWriteAction->isChecked());
    }
    void changeUnitImmediate() {
        stepChoiceInTree(QStringLiteral("Units_Nr"), Qt::Key_Up); // Гц -> об/мин
        EXPECT_EQ(form->editor()->displayUnits().speedIndex, 0);
    }
    QVector<ExpectedWrite> unitWrite() { return {check->word(QStringLiteral("Units_Nr"), 0)}; }
    void switchPages() {
        for (int page :
             {SchemaWindow::ParamsPage, SchemaWindow::SchemaPage, SchemaWindow::ModesPage,
              SchemaWindow::ParamsPage, SchemaWindow::ModesPage}) {
            form->pages()->setCurrentIndex(page);
            QCoreApplication::processEvents();
        }
    }
    void openSchema() {
        const QString path = folder.dataFile(QStringLiteral("Другая.xml"));
        ASSERT_TRUE(QFile::copy(folder.sysFile(QStringLiteral("def_VIC.stp")), path));
        files.openAnswers << path;
        const int before = int(main->schemaWindows().size());
        main->openSchemaAction->trigger();
        EXPECT_EQ(main->schemaWindows().size(), before + 1)
            << recorder.texts().join('|').toStdString();
    }
    void switchWindows() {
        QMdiArea* mdi = main->mdiArea();
        for (SchemaWindow* other : main->schemaWindows()) {
            mdi->setActiveSubWindow(other->subWindow());
            QCoreApplication::processEvents();
        }
        mdi->setActiveSubWindow(form->subWindow());
        EXPECT_EQ(main->activeSchemaWindow(), form);
    }
    void cancelAccess() { cancelDialog<PasswordDialog>(main->showAccessDialogAction); }
    void cancelSchemaParams() { cancelDialog<SchemaParamsDialog>(main->editSchemaParamsAction); }
    void cancelNewSchema() {
        const int before = int(main->schemaWindows().size());
        cancelDialog<SchemaParamsDialog>(main->newSchemaAction);
        EXPECT_EQ(main->schemaWindows().size(), before);
    }
    void closeAbout() { cancelDialog<AboutDialog>(main->aboutAction); }
    void cancelActiveSet() {
        int shown = 0;
        onDialog<ActiveSetDialog>([&](ActiveSetDialog& d) {
            ++shown;
            d.setList()->setCurrentRow(2);
            QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
            return d.result();
        });
        form->selectParamSetAction->trigger();
        refuseOtherDialogs();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(form->currParamSet(), 1);
    }
    // File choosers answered with nothing: the user cancelled them.
    void cancelFileChoosers() {
        const int opens = int(files.openRequests.size());
        const int saves = int(files.saveRequests.size());
        main->openSchemaAction->trigger();
        main->saveSchemaAsAction->trigger();
        main->compareWithSchemaAction->trigger();
        main->startFlasherAction->trigger();
        EXPECT_EQ(files.openRequests.size(), opens + 3);
        EXPECT_EQ(files.saveRequests.size(), saves + 1);
    }
    void openAndCloseTrafficLog() {
        main->showTrafficLogAction->trigger();
        ASSERT_NE(main->trafficWindow(), nullptr);
        EXPECT_TRUE(main->trafficWindow()->isVisible());
        main->trafficWindow()->close();
    }
    void openAndCloseHelp() {
        main->helpContentsAction->trigger();
        ASSERT_NE(main->helpViewer()->window(), nullptr);
        main->helpViewer()->window()->close();
    }
    void raiseToUser() {
        EXPECT_TRUE(login(AccessLevel::User, QStringLiteral("123")));
        EXPECT_EQ(main->accessLevel(), AccessLevel::User);
    }
    void compareWithDrive() {
        ASSERT_EQ(form->compare()->lastWindow(), nullptr);
        form->compareWithDriveAction->trigger();
        ASSERT_TRUE(waitUntil([&] { return form->compare()->lastWindow() != nullptr; }, 60000))
            << recorder.texts().join('|').toStdString();
        QPointer<CompareWindow> compare = form->compare()->lastWindow();
        compare->close();
        EXPECT_TRUE(waitUntil([&] { return compare.isNull(); }, 3000));
    }
    void watchOneParameter() {
        // The drive's maximum speed changes on the drive itself while the user watches it.
        drive->set(QStringLiteral("Nrmax1"), changedNrmaxWord);
        const int nrmax = addressOf(QStringLiteral("Nrmax1"));
        form->setCurrentPage(SchemaWindow::ParamsPage);
        ParameterRow* row = form->editor()->findRow(TreeKind::Main, QStringLiteral("Nrmax1"));
        ASSERT_NE(row, nullptr);
        tree()->setCurrentRow(row, clnValue);
        QAction* everySecond = treeMenuAction(QStringLiteral("1 сек"));
        QAction* updates = treeMenuAction(QStringLiteral("Включить обновление"));
        ASSERT_TRUE(everySecond && updates);
        everySecond->trigger();
        updates->trigger();
        ASSERT_TRUE(updates->isChecked());
        EXPECT_TRUE(waitUntil([&] { return readsOf(nrmax) >= 2; }, 8000));
        updates->trigger();
        EXPECT_FALSE(updates->isChecked());
        EXPECT_NEAR(form->document().number(QStringLiteral("Nrmax1")), changedNrmaxWord * 0.03125,
                    1e-6);
    }
    void waitForBackgroundStatus() {
        const int status = addressOf(QStringLiteral("Status1"));
        EXPECT_TRUE(
            waitUntil([&] { return readsOf(status) >= 1; }, StatusLine::BackgroundPeriodMs + 5000));
    }
    void typeInTreeImmediately() {
        ASSERT_FALSE(main->deferredWriteAction->isChecked());
        typeInTree(QString::fromLatin1(immediateEntry.name),
                   QString::fromLatin1(immediateEntry.typed));
    }
    QVector<ExpectedWrite> immediateWrite() {
        return {check->word(QString::fromLatin1(immediateEntry.name), immediateEntry.word)};
    }
    void typeReference600() { typeReference(QStringLiteral("600")); }
    QVector<ExpectedWrite> reference600() { return {referenceWrite(600)}; }
    void stepReferenceUp() {
        form->setCurrentPage(SchemaWindow::ModesPage);
        ReferenceTrackBar* bar = panel->trackBar();
        shownBefore = panel->referenceValue();
        bar->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(bar, Qt::Key_Up);
        // The steps go out together once they have settled.
        EXPECT_TRUE(waitUntil([&] { return referenceWrites() > 0; }, 5000));
    }
    QVector<ExpectedWrite> threeStepsUp() {
        return {referenceWrite(shownBefore + 3 * panel->trackBar()->singleStep())};
    }
    void dragReferenceUp() {
        form->setCurrentPage(SchemaWindow::ModesPage);
        ReferenceTrackBar* bar = panel->trackBar();
        shownBefore = panel->referenceValue();
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.upsideDown = !bar->invertedAppearance();
        const QPoint handle =
            bar->style()
                ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, bar)
                .center();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, handle);
        ASSERT_TRUE(bar->isSliderDown());
        for (int dy : {10, 20, 30}) {
            const QPoint to = handle - QPoint(0, dy);
            QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
        }
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, handle - QPoint(0, 30));
        // Up is a higher reference.
        EXPECT_GT(panel->referenceValue(), shownBefore);
    }
    QVector<ExpectedWrite> draggedReference() { return {referenceWrite(panel->referenceValue())}; }
    void directOn() { clickSwitch(panel->directSwitch()); }
    void typeReference300() { typeReference(QStringLiteral("300")); }
    QVector<ExpectedWrite> reference300Reversed() {
        EXPECT_TRUE(form->link()->engine()->driveState().direct());
        return {referenceWrite(300)};
    }
    void directOff() { clickSwitch(panel->directSwitch()); }
    void blcOffSwitch() { clickSwitch(panel->blcOffSwitch()); }
    void enableSwitch() { clickSwitch(panel->enableSwitch()); }
    void pressReset() {
        form->setCurrentPage(SchemaWindow::ModesPage);
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
    }
    QVector<ExpectedWrite> directBit1() { return {check->coil(QStringLiteral("Direct"), 1)}; }
    QVector<ExpectedWrite> directBit0() { return {check->coil(QStringLiteral("Direct"), 0)}; }
    QVector<ExpectedWrite> blcOffBit1() { return {check->coil(QStringLiteral("BlcOff"), 1)}; }
    QVector<ExpectedWrite> blcOffBit0() { return {check->coil(QStringLiteral("BlcOff"), 0)}; }
    QVector<ExpectedWrite> enableBit1() { return {check->coil(QStringLiteral("Enable"), 1)}; }
    QVector<ExpectedWrite> enableBit0() { return {check->coil(QStringLiteral("Enable"), 0)}; }
    QVector<ExpectedWrite> resetBit() { return {check->coil(QStringLiteral("Reset"), 1)}; }
    void chooseSet2() { chooseActiveSet(2); }
    void chooseSet1() { chooseActiveSet(1); }
    // The drive counts its sets from 0.
    QVector<ExpectedWrite> set2() { return {check->word(QStringLiteral("CurrParamSet"), 1)}; }
    QVector<ExpectedWrite> set1() { return {check->word(QStringLiteral("CurrParamSet"), 0)}; }
    void editDeferred() {
        main->deferredWriteAction->trigger();
        ASSERT_TRUE(main->deferredWriteAction->isChecked());
        for (const TreeEntry& e : deferredEntries)
            typeInTree(QString::fromLatin1(e.name), QString::fromLatin1(e.typed));
        QStringList names;
        for (const TreeEntry& e : deferredEntries)
            names << QString::fromLatin1(e.name);
        EXPECT_EQ(form->editor()->editedRows(), names);
    }
    void writeEdited() {
        ASSERT_TRUE(form->transmitEditedAction->isEnabled());
        waitForTransfer(form->transmitEditedAction);
        EXPECT_TRUE(form->editor()->editedRows().isEmpty());
    }
    // The drive still runs on the reference typed last: the transfer puts 0 ahead of itself.
    QVector<ExpectedWrite> editedWrites() {
        QVector<ExpectedWrite> out = zeroReference();
        for (const TreeEntry& e : deferredEntries)
            out << check->word(QString::fromLatin1(e.name), e.word);
        return out;
    }
    void immediateAgain() {
        main->deferredWriteAction->trigger();
        EXPECT_FALSE(main->deferredWriteAction->isChecked());
    }
    int transmitCount() const {
        return int(
            TransferNames::transmitAll(form->registerMap(), form->document(), form->schemaType())
                .names.size());
    }
    void transmitAllRefused() {
        answered(form->transmitAllAction, MessageSink::No,
                 SchemaWindow::transmitQuestion(transmitCount()));
        EXPECT_FALSE(form->transfer()->isRunning());
    }
    void transmitAll() {
        // What the drive holds now; the schema was read from it and every change since went to
        // it, so the transmit must give it back the same values.
        driveRegisters.clear();
        driveCoils.clear();
        for (const QString& line : drive->command(QStringLiteral("dump"))) {
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.size() == 3 && w[0] == QLatin1String("R"))
                driveRegisters.insert(w[1].toInt(), w[2].toInt());
            else if (w.size() == 3 && w[0] == QLatin1String("C"))
                driveCoils.insert(w[1].toInt(), w[2].toInt());
        }
        ASSERT_FALSE(driveRegisters.isEmpty());
        // The reference went to 0 with the last transfer and ENABLE is off: no 0 is owed.
        ASSERT_EQ(form->document().number(QStringLiteral("Step0Nr")), 0.0);
        ASSERT_FALSE(panel->enableSwitch()->isOn());
        const QString question = SchemaWindow::transmitQuestion(transmitCount());
        recorder.clear();
        recorder.answers = {MessageSink::Yes};
        waitForTransfer(form->transmitAllAction);
        EXPECT_EQ(recorder.texts(), QStringList{question});
        recorder.clear();
    }
    void receiveOverEditsRefused() {
        const QStringList edited = form->editor()->editedRows();
        ASSERT_EQ(edited.size(), int(std::size(deferredEntries)));
        const double typed = form->document().number(QString::fromLatin1(deferredEntries[0].name));
        answered(form->receiveAllAction, MessageSink::No,
                 SchemaWindow::receiveQuestion(int(edited.size())));
        EXPECT_FALSE(form->transfer()->isRunning());
        EXPECT_EQ(form->editor()->editedRows(), edited);
        EXPECT_EQ(form->document().number(QString::fromLatin1(deferredEntries[0].name)), typed);
    }
    QVector<ExpectedWrite> transmitted();
    void playProfile() {
        form->setCurrentPage(SchemaWindow::ModesPage);
        Cyclogram* cyclogram = LiveOperations::cyclogram(form->workspace());
        QTest::mouseClick(panel->cyclogramButton(), Qt::LeftButton);
        EXPECT_TRUE(cyclogram->isRunning());
        EXPECT_TRUE(waitUntil([&] { return !cyclogram->isRunning(); }, 10000));
    }
    QVector<ExpectedWrite> playedSteps() {
        const QString step0 = QStringLiteral("Step0Nr");
        return {check->pair(step0, 300 / rpmPerRadS, referenceTolerance),
                check->pair(step0, -150 / rpmPerRadS, referenceTolerance),
                check->pair(step0, 0.0, referenceTolerance)};
    }
    void startLongProfile() {
        writeProfile(stoppedProfile);
        form->setCurrentPage(SchemaWindow::ModesPage);
        QTest::mouseClick(panel->cyclogramButton(), Qt::LeftButton);
        EXPECT_TRUE(LiveOperations::cyclogram(form->workspace())->isRunning());
        EXPECT_TRUE(waitUntil([&] { return referenceWrites() > 0; }, 5000));
    }
    QVector<ExpectedWrite> firstLongStep() {
        return {check->pair(QStringLiteral("Step0Nr"), 450 / rpmPerRadS, referenceTolerance)};
    }
    void stopProfile() {
        ASSERT_TRUE(LiveOperations::cyclogram(form->workspace())->isRunning());
        ASSERT_EQ(panel->cyclogramButton()->text(), QStringLiteral("Стоп"));
        QTest::mouseClick(panel->cyclogramButton(), Qt::LeftButton);
        EXPECT_FALSE(LiveOperations::cyclogram(form->workspace())->isRunning());
    }
    QVector<ExpectedWrite> zeroReference() {
        return {check->pair(QStringLiteral("Step0Nr"), 0.0, referenceTolerance)};
    }
    void angleCorrection(MessageSink::Button answer) {
        answered(form->determineSensorAngleAction, answer,
                 CommissioningProcedures::angleQuestion());
    }
    void autoSetup(MessageSink::Button answer) {
        answered(form->startAutoSetupAction, answer, CommissioningProcedures::autoSetupQuestion());
    }
    void resetSettings(MessageSink::Button answer) {
        answered(form->resetSettingsAction, answer, CommissioningProcedures::resetQuestion());
    }
    void angleCorrectionNo() { angleCorrection(MessageSink::No); }
    void angleCorrectionYes() { angleCorrection(MessageSink::Yes); }
    void autoSetupNo() { autoSetup(MessageSink::No); }
    void autoSetupYes() { autoSetup(MessageSink::Yes); }
    void resetSettingsNo() { resetSettings(MessageSink::No); }
    void resetSettingsYes() { resetSettings(MessageSink::Yes); }
    QVector<ExpectedWrite> angleBit() {
        return {check->coil(QStringLiteral("Enc_Eval_Acorr1"), 1)};
    }
    QVector<ExpectedWrite> autoSetupBit() { return {check->coil(QStringLiteral("AutoSetup"), 1)}; }
    QVector<ExpectedWrite> resetupBit() { return {check->coil(QStringLiteral("Resetup"), 1)}; }
    void directAddressCancelled() {
        EXPECT_TRUE(login(AccessLevel::Setup, QStringLiteral("torq")));
        ASSERT_EQ(main->accessLevel(), AccessLevel::Hidden);
        ASSERT_TRUE(main->showDirectAddressAction->isEnabled());
        main->showDirectAddressAction->trigger();
        DirectAddressDialog* dialog = main->directAddressDialog();
        ASSERT_TRUE(dialog->isVisible());
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("Отмена"))
                QTest::mouseClick(b, Qt::LeftButton);
        }
        EXPECT_FALSE(dialog->isVisible());
    }
    void lowerToBasic() {
        EXPECT_TRUE(login(AccessLevel::Basic, QStringLiteral("-")));
        EXPECT_EQ(main->accessLevel(), AccessLevel::Basic);
    }
    void typeReference500() { typeReference(QStringLiteral("500")); }
    QVector<ExpectedWrite> reference500() { return {referenceWrite(500)}; }
    void disconnectRefused() {
        ASSERT_TRUE(panel->enableSwitch()->isOn());
        answered(form->disconnectAction, MessageSink::No, SchemaWindow::disconnectQuestion());
        EXPECT_TRUE(form->isOnline());
    }
    // The drive runs on the panel's reference, no profile plays: Disconnect leaves it at 0.
    void disconnectDrive() {
        ASSERT_FALSE(LiveOperations::cyclogram(form->workspace())->isRunning());
        ASSERT_TRUE(panel->enableSwitch()->isOn());
        answered(form->disconnectAction, MessageSink::Yes, SchemaWindow::disconnectQuestion());
        EXPECT_TRUE(waitUntil([&] { return !form->isOnline(); }, 10000));
        EXPECT_EQ(main->statusPanels()->text(0), QStringLiteral("OFFLINE"));
    }

    // Declared ahead of the main window because members are destroyed in reverse order: the
    // windows go first, and the simulator they talk to goes last.
    std::unique_ptr<DriveSimProcess> drive;
    std::unique_ptr<MainWindow> main;
    // Points to the window that newSchema returned and is not deleted here. The panel below is a
    // child of it.
    SchemaWindow* form = nullptr;
    ControlPanel* panel = nullptr;
    FrameAudit audit;
    std::unique_ptr<WriteCheck> check;
    FrameAudit::Mark rowMark = 0;
    // Carries the starting reference from an action to its expectation. It is overwritten by each
    // row that uses it.
    double shownBefore = 0.0;
    // Address to word, as dumped just before the full transmission. Coils are kept apart below
    // because the two kinds have their own addresses and the same number can occur in both.
    QHash<int, int> driveRegisters;
    QHash<int, int> driveCoils;
};

// "Параметры схемы в ПЧ": the blocks of the transfer tables in their order (the one-by-one list
// in its place), each holding the values the drive already had wherever the schema has the
// parameter; nothing besides.
// One walk over the tables, as the transfer makes it: over the complexity bound on purpose.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
QVector<ExpectedWrite> WriteAuditTest::transmitted() {
    const RegisterMap& map = form->registerMap();
    const SchemaDocument& doc = form->document();
    const SchemaType type = form->schemaType();
    // The common sections come first, then the four parameter sets in turn. The list of expected
    // writes keeps this order, and the comparison depends on it.
    QVector<TransferTables::Block> blocks = TransferTables::transmitSections(type);
    for (int set = 1; set <= 4; ++set)
        blocks += TransferTables::transmitSet(type, set);

    QVector<ExpectedWrite> out;
    auto add = [&](bool coils, const QString& first, const QString& last) {
        RegisterRange range;
        // Both names have to be found in the register map. A block that cannot be placed is
        // reported and left out, so the real write for it then counts as an extra one as well.
        if (!map.range(first, last, &range)) {
            ADD_FAILURE() << "no block " << first.toStdString() << ".." << last.toStdString();
            return;
        }
        ExpectedWrite e;
        e.what = first == last ? first : first + QStringLiteral("..") + last;
        e.coils = coils;
        e.address = range.start;
        e.count = range.count;
        // Every word starts as -1, meaning no value is demanded of it. Only words that belong to a
        // parameter in the schema are filled in below, while the address and the length of the
        // block are fixed either way.
        e.words = QVector<int>(range.count, -1);
        const QHash<int, int>& held = coils ? driveCoils : driveRegisters;
        for (int k = 0; k < range.rows.size(); ++k) {
            const RegisterRow& row = map.row(range.rows[k]);
            // Section headings hold no value, and a parameter the schema lacks has none to give
            // back. Their words keep the -1.
            if (row.isSection() || !doc.contains(row.name2))
                continue;
            // Position inside the block: in a block starting at 100, register 104 is word 4. A
            // pair then fills words 4 and 5, and the loop stops at the end of the block if its
            // second half lies beyond it.
            const int index = range.registers[k] - range.start;
            const int words = !coils && row.isPairHigh() ? 2 : 1;
            for (int w = 0; w < words && index + w < range.count; ++w)
                e.words[index + w] = held.value(range.registers[k] + w, -1);
        }
        out << e;
    };
    for (const TransferTables::Block& b : blocks) {
        switch (b.kind) {
        case TransferTables::Kind::Registers:
            add(false, b.first, b.last);
            break;
        case TransferTables::Kind::Bits:
            add(true, b.first, b.last);
            break;
        case TransferTables::Kind::ListL:
            // Each name becomes a block of its own, with the same name as first and last. The row
            // itself says whether it is a coil or a register, and names the map does not have are
            // passed over.
            for (const QString& name : TransferTables::listL()) {
                if (const RegisterRow* row = map.findRow(name))
                    add(row->isBit, name, name);
            }
            break;
        case TransferTables::Kind::Unsupported:
            ADD_FAILURE() << "a VIC schema has every section";
            break;
        }
    }
    // The tables hold dozens of blocks; a handful would mean the comparison lost its table.
    EXPECT_GT(out.size(), 40);
    return out;
}

const AuditRow WriteAuditTest::rows[] = {
    {"Соединиться с ПЧ (идентификация)", &WriteAuditTest::connectDrive},
    {"Строка состояния", &WriteAuditTest::readStatusLine},
    {"Параметры ПЧ в схему", &WriteAuditTest::receiveAll},
    {"Параметры ПЧ в схему, режим совместимости", &WriteAuditTest::receiveAllCompatible},
    {"Запустить и остановить мониторинг", &WriteAuditTest::monitor},
    {"Осциллограф открыт и закрыт", &WriteAuditTest::openAndCloseOscilloscope},
    {"Осциллограф: запись начата и остановлена", &WriteAuditTest::recordOscilloscope},
    {"Единицы скорости в дереве, отложенная запись", &WriteAuditTest::changeUnitDeferred},
    {"Единицы скорости в дереве, запись сразу", &WriteAuditTest::changeUnitImmediate,
     &WriteAuditTest::unitWrite, false, true},
    {"Страницы окна схемы", &WriteAuditTest::switchPages},
    {"Открыть схему", &WriteAuditTest::openSchema},
    {"Окна схем", &WriteAuditTest::switchWindows},
    {"Доступ: отмена", &WriteAuditTest::cancelAccess},
    {"Параметры схемы: отмена", &WriteAuditTest::cancelSchemaParams},
    {"Создать схему: отмена", &WriteAuditTest::cancelNewSchema},
    {"О программе", &WriteAuditTest::closeAbout},
    {"Выбрать активный набор параметров: отмена", &WriteAuditTest::cancelActiveSet},
    {"Выбор файла отменён (открыть, сохранить как, сравнить, прошивка)",
     &WriteAuditTest::cancelFileChoosers},
    {"Журнал обмена открыт и закрыт", &WriteAuditTest::openAndCloseTrafficLog},
    {"Справка открыта и закрыта", &WriteAuditTest::openAndCloseHelp},
    {"Доступ: уровень пользователя", &WriteAuditTest::raiseToUser},
    {"Сравнить с ПЧ", &WriteAuditTest::compareWithDrive},
    {"Включить обновление (Nrmax1, изменённый в ПЧ)", &WriteAuditTest::watchOneParameter},
    {"Фоновое чтение строки состояния", &WriteAuditTest::waitForBackgroundStatus},
    {"Значение в дереве, запись сразу", &WriteAuditTest::typeInTreeImmediately,
     &WriteAuditTest::immediateWrite, false, true},
    {"ЗАДАНИЕ набрано: 600", &WriteAuditTest::typeReference600, &WriteAuditTest::reference600},
    {"ЗАДАНИЕ: три шага вверх клавишей", &WriteAuditTest::stepReferenceUp,
     &WriteAuditTest::threeStepsUp},
    {"ЗАДАНИЕ: ползунок перетащен вверх", &WriteAuditTest::dragReferenceUp,
     &WriteAuditTest::draggedReference},
    {"DIRECT вкл", &WriteAuditTest::directOn, &WriteAuditTest::directBit1},
    {"ЗАДАНИЕ набрано при DIRECT: 300", &WriteAuditTest::typeReference300,
     &WriteAuditTest::reference300Reversed},
    {"DIRECT выкл", &WriteAuditTest::directOff, &WriteAuditTest::directBit0},
    {"BLC OFF вкл", &WriteAuditTest::blcOffSwitch, &WriteAuditTest::blcOffBit1},
    {"BLC OFF выкл", &WriteAuditTest::blcOffSwitch, &WriteAuditTest::blcOffBit0},
    {"ENABLE вкл", &WriteAuditTest::enableSwitch, &WriteAuditTest::enableBit1},
    {"ENABLE выкл", &WriteAuditTest::enableSwitch, &WriteAuditTest::enableBit0},
    {"R (ER RST)", &WriteAuditTest::pressReset, &WriteAuditTest::resetBit},
    {"Активный набор 2", &WriteAuditTest::chooseSet2, &WriteAuditTest::set2},
    {"Активный набор 1", &WriteAuditTest::chooseSet1, &WriteAuditTest::set1},
    {"Значения в дереве, отложенная запись", &WriteAuditTest::editDeferred},
    {"Параметры ПЧ в схему при неотправленных изменениях: Нет",
     &WriteAuditTest::receiveOverEditsRefused},
    {"Записать изменения в ПЧ (задание 0 впереди)", &WriteAuditTest::writeEdited,
     &WriteAuditTest::editedWrites, true},
    {"Отложенная запись выключена", &WriteAuditTest::immediateAgain},
    {"Параметры схемы в ПЧ: Нет", &WriteAuditTest::transmitAllRefused},
    {"Параметры схемы в ПЧ: Да", &WriteAuditTest::transmitAll, &WriteAuditTest::transmitted},
    {"Циклограмма до конца", &WriteAuditTest::playProfile, &WriteAuditTest::playedSteps},
    {"Циклограмма: Старт", &WriteAuditTest::startLongProfile, &WriteAuditTest::firstLongStep},
    {"Циклограмма: Стоп", &WriteAuditTest::stopProfile, &WriteAuditTest::zeroReference, true},
    {"Определение угла коррекции датчика скорости: Нет", &WriteAuditTest::angleCorrectionNo},
    {"Определение угла коррекции датчика скорости: Да", &WriteAuditTest::angleCorrectionYes,
     &WriteAuditTest::angleBit},
    {"Запуск Автонастройки ПЧ: Нет", &WriteAuditTest::autoSetupNo},
    {"Запуск Автонастройки ПЧ: Да", &WriteAuditTest::autoSetupYes, &WriteAuditTest::autoSetupBit},
    {"Сброс настроек: Нет", &WriteAuditTest::resetSettingsNo},
    {"Сброс настроек: Да", &WriteAuditTest::resetSettingsYes, &WriteAuditTest::resetupBit},
    {"Прямая установка адреса: отмена", &WriteAuditTest::directAddressCancelled},
    {"Доступ: базовый уровень", &WriteAuditTest::lowerToBasic},
    {"ЗАДАНИЕ набрано: 500", &WriteAuditTest::typeReference500, &WriteAuditTest::reference500},
    {"ENABLE вкл перед разъединением", &WriteAuditTest::enableSwitch, &WriteAuditTest::enableBit1},
    {"Разъединиться с ПЧ при ENABLE: Нет", &WriteAuditTest::disconnectRefused},
    {"Разъединиться с ПЧ при ENABLE: Да (задание 0, циклограмма не идет)",
     &WriteAuditTest::disconnectDrive, &WriteAuditTest::zeroReference, true},
};

TEST_P(WriteAuditTest, EveryActionSendsExactlyItsOwnWrites) {
    startSession();
    // Stops here if the session did not come up, because the rows use the window, the panel and
    // the checker without testing them again.
    ASSERT_FALSE(HasFatalFailure());
    QStringList summary;
    const int last = int(std::size(rows)) - 1;
    for (int i = 0; i <= last; ++i) {
        // A failed row does not end the loop, so one run shows every row that is wrong and not
        // only the first.
        const bool held = runRow(rows[i]);
        summary << (held ? QStringLiteral("pass  ") : QStringLiteral("FAIL  ")) +
                       QString::fromUtf8(rows[i].action);
        // Without the link the rows after it cannot tell anything.
        if (i < last && !form->isOnline()) {
            // The last row is exempt because it disconnects on purpose. After an unwanted drop the
            // later read-only rows would pass merely because nothing can be sent, so the loop ends
            // and the summary stops at this row.
            ADD_FAILURE() << "the link dropped after \"" << rows[i].action << "\"";
            break;
        }
    }
    // Printed whether or not the test passed, and gives the framing, since the same rows appear
    // once for each.
    std::printf("write audit, %s:\n  %s\n", ascii() ? "ASCII" : "RTU",
                qPrintable(summary.join(QStringLiteral("\n  "))));
}

// Runs the whole session twice, each time with a fresh fixture. False becomes the test name ending
// in Rtu and true the one ending in Ascii, so a single framing can be selected by filter.
INSTANTIATE_TEST_SUITE_P(Framing, WriteAuditTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ascii" : "Rtu"; });

} // namespace
