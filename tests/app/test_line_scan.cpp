// "Поиск ПЧ на линии" driven through its widgets against the simulated drive: what it finds,
// abort, a line that does not open, drives no template knows, and the schema it opens.
#include "core/schema_document.h"
#include "core/settings_store.h"
#include "gui/windows/connection_dialog.h"
#include "gui/windows/line_scan_dialog.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"
#include "link/drive_link.h"
#include "support/app_fixture.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

// The expected rows spell this address out as "7" and the scanned ranges are laid around it, so
// changing it means changing those too.
constexpr int DriveAddress = 7;

// The firmware is fixed at 123456 so that the version column and the identification in the tool
// tips can be compared as text.
DriveSimProcess::Config driveAt(int address, const QString& type, int size) {
    DriveSimProcess::Config config;
    config.type = type;
    config.size = size;
    config.address = address;
    config.extra = {"--firmware", "123456"};
    return config;
}

// The cells in column order: address, type, size, firmware, note. An empty cell stays in the list
// as an empty string, so a row without a note still has five entries.
QStringList rowTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int column = 0; column < item->columnCount(); ++column)
        texts << item->text(column);
    return texts;
}

// The steps shared by the scan tests. A test that needs a drive calls startDrive first, which puts
// the simulator behind port 1, then openDialog to choose that port, then scan as often as it likes
// on the same dialog. The simulator belongs to the test and has to live as long as the scans do.
class LineScanTest : public AppTest {
protected:
    LineScanTest() { folder.useDeliveredSysFiles(); }
    // The environment belongs to the whole process: left set, the device behind port 1 would still
    // be there for the next test run in it.
    ~LineScanTest() override { qunsetenv("TORVANE_PORT1"); }

    // The dialog from the "Сервис" menu, its line set through the connection dialog to
    // "Port 1" in RTU at the drive's rate.
    LineScanDialog* openDialog(MainWindow& main, int baud = 19200) {
        main.lineScanAction->trigger();
        LineScanDialog* dialog = main.lineScanDialog();
        // The function returns a pointer, so it cannot use ASSERT; it records the failure and
        // returns null, which the caller has to check before using the dialog.
        if (!dialog || !dialog->isVisible()) {
            ADD_FAILURE() << "no dialog shown";
            return nullptr;
        }
        // The hook has to be in place before the click on the line button, because that click
        // brings up the connection dialog it fills in. It is cleared right after, so that it does
        // not act on a later dialog.
        onDialog<ConnectionDialog>([baud](ConnectionDialog& d) {
            // The range gives the addresses.
            EXPECT_FALSE(d.slaveBox()->isEnabled());
            // Port and mode are chosen by position, where 0 is Port 1 and RTU; the rate is chosen
            // by its text.
            d.portBox()->setCurrentIndex(0);
            d.modeBox()->setCurrentIndex(0);
            d.baudBox()->setCurrentText(QString::number(baud));
            d.okPressed();
            return int(QDialog::Accepted);
        });
        dialog->lineButton()->click();
        clearDialogHook();
        return dialog;
    }

    // Sets the range through the spin boxes, presses "Начать поиск" and waits for the end.
    bool scan(LineScanDialog& dialog, int from, int to, int timeoutMs = 100) {
        // The end is set before the start because a start that passes the end pushes it up. For
        // 199–201 on a dialog still at 1–32, the end goes to 201 first and the start of 199 then
        // stays below it.
        dialog.toBox()->setValue(to);
        dialog.fromBox()->setValue(from);
        dialog.timeoutBox()->setValue(timeoutMs);
        dialog.startButton()->click();
        // Waits for the time-out plus 200 ms for each address and 5 s on top: 1–10 at 100 ms gives
        // 10 * 300 + 5000 = 8000 ms. True says only that the scan is over, not that it went well;
        // a line that does not open or is refused ends it too.
        return waitUntil([&] { return !dialog.scanner()->isRunning(); },
                         (to - from + 1) * (timeoutMs + 200) + 5000);
    }

    bool startDrive(DriveSimProcess& drive) {
        QString error;
        if (!drive.start(&error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        // Only a simulator that has started is put behind port 1; on failure the port is left as
        // it was.
        drive.usePort(1);
        return true;
    }
};

TEST_F(LineScanTest, FindsExactlyTheDriveOnTheLine) {
    // sizeText is the literal caption for the size. Where it is null, the row is compared only
    // with what SchemaTypes gives.
    const struct {
        const char* type;
        int size;
        const char* sizeText;
    } cases[] = {{"VIC", 4, "32 А"}, {"SIO", 2, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        DriveSimProcess drive(driveAt(DriveAddress, c.type, c.size));
        ASSERT_TRUE(startDrive(drive));
        auto main = makeMainWindow();
        LineScanDialog* dialog = openDialog(*main);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->lineLabel()->text().startsWith("Port 1 (" + drive.portPath() +
                                                           "), RTU, 19200 бод"))
            << dialog->lineLabel()->text().toStdString();
        // Set up before the scan starts, so that it records the first address as well.
        QSignalSpy reached(dialog->scanner(), &LineScanner::addressReached);
        ASSERT_TRUE(scan(*dialog, 1, 10));

        ASSERT_EQ(dialog->list()->topLevelItemCount(), 1);
        // The table names the drive by its short name, as the list does; the enum value is looked
        // up because powerSizeText needs it.
        SchemaType type = SchemaType::Unknown;
        for (SchemaType t : SchemaTypes::creatable) {
            if (SchemaTypes::shortName(t) == QLatin1String(c.type))
                type = t;
        }
        const QString sizeText = SchemaTypes::powerSizeText(type, c.size);
        // Without this, an empty size in the list would match an empty expected text and the row
        // would pass.
        ASSERT_FALSE(sizeText.isEmpty());
        if (c.sizeText) {
            EXPECT_EQ(sizeText, QString::fromUtf8(c.sizeText));
        }
        EXPECT_EQ(rowTexts(dialog->list()->topLevelItem(0)),
                  (QStringList{"7", c.type, sizeText, "123456", ""}));
        EXPECT_TRUE(dialog->openButton()->isEnabled());
        EXPECT_EQ(dialog->statusLabel()->text(), "Найдено ПЧ: 1.");
        // Every address of the range was asked, in order, and no other.
        QList<int> addresses;
        for (const QList<QVariant>& r : std::as_const(reached))
            addresses << r.at(0).toInt();
        EXPECT_EQ(addresses, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_TRUE(dialog->startButton()->isVisible());
        EXPECT_FALSE(dialog->abortButton()->isVisible());

        // Nothing where the drive is not.
        ASSERT_TRUE(scan(*dialog, 8, 12));
        // The range begins at 8, just past the drive at 7. The same dialog listed that drive a
        // moment ago, so an empty list also shows that a new scan clears the old result.
        EXPECT_EQ(dialog->list()->topLevelItemCount(), 0);
        EXPECT_EQ(dialog->statusLabel()->text(), "По адресам 8–12 ни один ПЧ не ответил.");
        EXPECT_FALSE(dialog->openButton()->isEnabled());
    }
}

TEST_F(LineScanTest, LineRangeAndTimeOutAreRememberedApartFromSchemas) {
    {
        // This window is destroyed at the end of the block, before the next one is made, so what
        // the second dialog shows can only come from stored settings.
        auto main = makeMainWindow();
        qputenv("TORVANE_PORT1", "/nonexistent/scan-line");
        LineScanDialog* dialog = openDialog(*main, 115200);
        ASSERT_NE(dialog, nullptr);
        // No drive is needed here: the scan fails on the missing device, and its line, range and
        // time-out must be remembered all the same.
        ASSERT_TRUE(scan(*dialog, 3, 9, 250));
    }
    auto main = makeMainWindow();
    main->lineScanAction->trigger();
    LineScanDialog* dialog = main->lineScanDialog();
    ASSERT_NE(dialog, nullptr);
    // The stored values all differ from what a first dialog shows (addresses 1–32, 100 ms) and
    // from the usual 19200, so a dialog that fell back to defaults would fail here.
    EXPECT_EQ(dialog->line().baudRate(), 115200);
    EXPECT_EQ(dialog->line().protocolMode, 0);
    EXPECT_EQ(dialog->fromBox()->value(), 3);
    EXPECT_EQ(dialog->toBox()->value(), 9);
    EXPECT_EQ(dialog->timeoutBox()->value(), 250);
    // A new schema's link does not take the scan's line.
    SchemaWindow* form = newSchemaThroughDialog(*main, SchemaType::Vic, 4);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->link()->settings().baudRate(), 115200);
}

TEST_F(LineScanTest, DefaultsAreTheFirstThirtyTwoAddressesAtAHundredMilliseconds) {
    auto main = makeMainWindow();
    main->lineScanAction->trigger();
    LineScanDialog* dialog = main->lineScanDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fromBox()->value(), 1);
    EXPECT_EQ(dialog->toBox()->value(), 32);
    EXPECT_EQ(dialog->timeoutBox()->value(), 100);
    EXPECT_EQ(dialog->toBox()->maximum(), 247);
    // The range never turns round.
    dialog->toBox()->setValue(5);
    dialog->fromBox()->setValue(9);
    EXPECT_EQ(dialog->toBox()->value(), 9);
}

TEST_F(LineScanTest, AbortAndCloseStopTheScanAtOnce) {
    // Address 200 lies far beyond what is asked before the scan is stopped, so the list must still
    // be empty then, and a later scan can show that the line works again.
    DriveSimProcess drive(driveAt(200, "VIC", 4));
    ASSERT_TRUE(startDrive(drive));
    auto main = makeMainWindow();
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "Закрыть" : "Прервать");
        LineScanDialog* dialog = openDialog(*main);
        ASSERT_NE(dialog, nullptr);
        dialog->fromBox()->setValue(1);
        dialog->toBox()->setValue(247);
        dialog->timeoutBox()->setValue(100);
        QSignalSpy reached(dialog->scanner(), &LineScanner::addressReached);
        // Lets the layout settle, so that the position of the list read next is its final one.
        QApplication::processEvents();
        const int listTop = dialog->list()->geometry().top();
        dialog->startButton()->click();
        EXPECT_TRUE(dialog->abortButton()->isVisible());
        EXPECT_TRUE(dialog->progressBar()->isVisible());
        EXPECT_FALSE(dialog->lineButton()->isEnabled());
        // Waits until three addresses have been reached, so that the stop comes in the middle of a
        // running scan and not before it has begun.
        ASSERT_TRUE(waitUntil([&] { return reached.size() >= 3; }, 5000));
        // The status line keeps its place while it is empty: the list does not jump.
        EXPECT_EQ(dialog->list()->geometry().top(), listTop);
        (byClose ? dialog->closeButton() : dialog->abortButton())->click();
        // Read straight after the click with no events processed between, so the click itself has
        // to stop the scanner.
        EXPECT_FALSE(dialog->scanner()->isRunning());
        const int asked = reached.size();
        // Nothing more is asked after it.
        QSignalSpy more(dialog->scanner(), &LineScanner::addressReached);
        // wait() returns false when no signal came. The 400 ms are four times the time-out, long
        // enough for an address still being asked to show itself.
        EXPECT_FALSE(more.wait(400));
        EXPECT_LT(asked, 20);
        EXPECT_EQ(dialog->list()->topLevelItemCount(), 0);
        if (!byClose) {
            EXPECT_EQ(dialog->statusLabel()->text(), "Поиск прерван. Найдено ПЧ: 0.");
            EXPECT_TRUE(dialog->startButton()->isVisible());
            EXPECT_FALSE(dialog->abortButton()->isVisible());
        } else {
            EXPECT_FALSE(dialog->isVisible());
        }
    }
    // The line is free again for a scan that finds the drive.
    LineScanDialog* dialog = openDialog(*main);
    // The dialog was closed by the last round of the loop and is opened again from the menu. The
    // range takes in a silent address on each side of the drive.
    ASSERT_TRUE(scan(*dialog, 199, 201));
    ASSERT_EQ(dialog->list()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->list()->topLevelItem(0)->text(LineScanDialog::AddressColumn), "200");
}

TEST_F(LineScanTest, ALineThatDoesNotOpenGivesItsMessageAndNoList) {
    auto main = makeMainWindow();
    qputenv("TORVANE_PORT1", "/nonexistent/scan-line");
    LineScanDialog* dialog = openDialog(*main);
    ASSERT_NE(dialog, nullptr);
    // The scan counts as finished although the line never opened; the status text checked next is
    // what tells the two apart.
    ASSERT_TRUE(scan(*dialog, 1, 10));
    EXPECT_EQ(dialog->statusLabel()->text(), "Не удалось установить соединение");
    EXPECT_EQ(dialog->list()->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->openButton()->isEnabled());
    EXPECT_TRUE(dialog->startButton()->isVisible());
    // The buttons are back as before the scan, so another line can be chosen and tried at once.
    EXPECT_TRUE(dialog->lineButton()->isEnabled());
}

// The identification changed through the simulator's console: two characters a register,
// low byte first ("VIC-032-..." is "VI", "C-", "03", "2-", ...).
TEST_F(LineScanTest, ADriveNoTemplateKnowsIsListedWithTheReason) {
    const struct {
        const char* reg;
        // The first character goes in the low byte: 'X' | ('Y' << 8) is 0x5958 and turns "VI" into
        // "XY", so "VIC" reads "XYC". In the third register "99" replaces "03", and since the "2"
        // sits in the fourth, the size "032" becomes "992".
        int value;
        QStringList row;
    } cases[] = {
        {"SoftRelease1",
         'X' | ('Y' << 8),
         {"7", "XYC", "032", "123456", "Неизвестный тип ПЧ \"XYC\""}},
        {"SoftRelease3",
         '9' | ('9' << 8),
         {"7", "VIC", "992", "123456", "Неизвестный типоразмер \"992\" для VIC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg);
        DriveSimProcess drive(driveAt(DriveAddress, "VIC", 4));
        ASSERT_TRUE(startDrive(drive));
        drive.set(c.reg, c.value);
        auto main = makeMainWindow();
        LineScanDialog* dialog = openDialog(*main);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(scan(*dialog, 6, 8));
        ASSERT_EQ(dialog->list()->topLevelItemCount(), 1);
        QTreeWidgetItem* item = dialog->list()->topLevelItem(0);
        EXPECT_EQ(rowTexts(item), c.row);
        // Both rows share this check, so either identification will do. The tool tip carries all
        // three parts joined, while the cells show them apart.
        EXPECT_TRUE(item->toolTip(LineScanDialog::NoteColumn).contains("XYC-032-123456") ||
                    item->toolTip(LineScanDialog::NoteColumn).contains("VIC-992-123456"))
            << item->toolTip(LineScanDialog::NoteColumn).toStdString();
        // The row is made current so that the disabled button is due to the unknown drive and not
        // to a missing selection.
        dialog->list()->setCurrentItem(item);
        EXPECT_FALSE(dialog->openButton()->isEnabled());
        // Qt ignores click() on a disabled button, so no schema window may come of it.
        dialog->openButton()->click();
        EXPECT_TRUE(main->schemaWindows().isEmpty());
    }
}

TEST_F(LineScanTest, OpenSchemaMakesANewSchemaThatConnectsToTheFoundDrive) {
    DriveSimProcess drive(driveAt(DriveAddress, "SIO", 2));
    ASSERT_TRUE(startDrive(drive));
    auto main = makeMainWindow();
    LineScanDialog* dialog = openDialog(*main);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(scan(*dialog, 5, 8));
    ASSERT_EQ(dialog->list()->topLevelItemCount(), 1);
    // The test selects no row: after a scan that found a known drive, the button works at once.
    dialog->openButton()->click();

    ASSERT_EQ(main->schemaWindows().size(), 1);
    SchemaWindow* form = main->activeSchemaWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->schemaType(), SchemaType::Sio);
    EXPECT_EQ(form->powerSize(), 2);
    // Window and document each report the size and must agree.
    EXPECT_EQ(form->document().powerSize(), 2);
    // New and unsaved, named as New names it.
    EXPECT_TRUE(form->isModified());
    EXPECT_EQ(form->windowTitle().section('/', -1), "Новая схема 1.xml");
    // The link has to carry the line that was scanned, with the address at which the drive
    // answered put in.
    const ConnectionSettings& s = form->link()->settings();
    EXPECT_EQ(s.slaveAddress, DriveAddress);
    EXPECT_EQ(s.port, 1);
    EXPECT_EQ(s.protocolMode, 0);
    EXPECT_EQ(s.baudRate(), 19200);

    main->driveConnectAction->trigger();
    // Connecting goes on while events are processed, so the state is polled for up to 10 s; on
    // failure the recorded messages are printed.
    ASSERT_TRUE(
        waitUntil([&] { return main->statusPanels()->text(0) == QLatin1String("ONLINE"); }, 10000))
        << recorder.texts().join('|').toStdString();

    // The line is the window's now. A scan with the same settings takes turns with it, and the
    // window stays connected; one with other settings is refused, naming what the line is set to.
    ASSERT_TRUE(scan(*dialog, 6, 8));
    EXPECT_EQ(dialog->list()->topLevelItemCount(), 1);
    EXPECT_EQ(main->statusPanels()->text(0), "ONLINE");
    // Only the rate is changed. The port stays the one the connected window holds, and that is
    // what makes the two settings clash.
    onDialog<ConnectionDialog>([](ConnectionDialog& d) {
        d.baudBox()->setCurrentText("9600");
        d.okPressed();
        return int(QDialog::Accepted);
    });
    dialog->lineButton()->click();
    clearDialogHook();
    ASSERT_TRUE(scan(*dialog, 6, 8));
    const QString refused = dialog->statusLabel()->text();
    // Checked in two pieces because the name of the port stands between them. The 19200 is the
    // window's rate, not the 9600 the scan asked for.
    EXPECT_TRUE(refused.startsWith("Порт ") &&
                refused.contains("уже используется другим окном с другими настройками (19200, 8"))
        << refused.toStdString();
    EXPECT_EQ(dialog->list()->topLevelItemCount(), 0);
    EXPECT_EQ(main->statusPanels()->text(0), "ONLINE");
    // The refusal belongs in the dialog's status line; a message box would have left an entry
    // here.
    EXPECT_TRUE(recorder.entries.isEmpty()) << recorder.texts().join('|').toStdString();
}

// A window made while the main window is hidden restores its stored settings only when it is
// first shown; the drive's line must win over them then too.
TEST_F(LineScanTest, TheDrivesLineOutlastsTheWindowsFirstShowing) {
    {
        // The stored address 3 differs from the 9 handed over below, so the last checks tell which
        // of the two won. The store goes out of scope before the main window is made.
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("TSchemaForm/Connect_SlaveID"), 3);
    }
    auto main = makeMainWindow();
    // Hidden before the schema window is made, so that its first showing, with the restoring that
    // goes with it, comes only at main->show().
    main->hide();
    ConnectionSettings line;
    line.baudIndex = 11;
    line.protocolMode = 0;
    line.slaveAddress = 9;
    SchemaWindow* form = main->newSchemaForDrive(SchemaType::Sio, 2, line);
    ASSERT_NE(form, nullptr);
    main->show();
    ASSERT_TRUE(waitUntil([&] { return form->isVisible(); }, 2000));
    EXPECT_EQ(form->link()->settings().slaveAddress, 9);
    EXPECT_EQ(form->link()->settings().baudRate(), 115200);
    // The refresh period is the window's own, as for any window that opens.
    EXPECT_EQ(form->link()->settings().refreshPeriod, 500);
}

// Every caption, column title and listed text the dialog shows is whole.
void expectCaptionsWhole(LineScanDialog& dialog) {
    // Labels that are hidden or wrap their text are skipped: for those, the width of the text on
    // one line says nothing about what is cut off.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->wordWrap())
            continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                  label->contentsRect().width())
            << label->text().toStdString();
    }
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (!button->isVisible())
            continue;
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
            << button->text().toStdString();
    }
    QTreeWidget* list = dialog.list();
    QHeaderView* header = list->header();
    for (int column = 0; column < header->count(); ++column) {
        const QString title = list->headerItem()->text(column);
        EXPECT_LT(header->fontMetrics().horizontalAdvance(title), header->sectionSize(column))
            << title.toStdString();
        // Before a scan there are no rows, so only the column titles are measured then.
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QString text = list->topLevelItem(row)->text(column);
            EXPECT_LT(list->fontMetrics().horizontalAdvance(text), list->columnWidth(column))
                << text.toStdString();
        }
    }
}

// At the smallest screen the program supports: idle, while it runs, and with the longest
// reason listed.
TEST_F(LineScanTest, CaptionsAreWholeAt1024x768) {
    DriveSimProcess drive(driveAt(DriveAddress, "VIC", 4));
    ASSERT_TRUE(startDrive(drive));
    // Makes the size "992", which no template knows, so that the row carries a reason in its note
    // column.
    drive.set("SoftRelease3", '9' | ('9' << 8));
    auto main = makeMainWindow();
    main->resize(1024, 768);
    LineScanDialog* dialog = openDialog(*main);
    ASSERT_NE(dialog, nullptr);
    EXPECT_LE(dialog->width(), 1024);
    EXPECT_LE(dialog->height(), 768);
    {
        SCOPED_TRACE("idle");
        expectCaptionsWhole(*dialog);
    }
    ASSERT_TRUE(scan(*dialog, 7, 7));
    ASSERT_EQ(dialog->list()->topLevelItemCount(), 1);
    {
        SCOPED_TRACE("listed");
        expectCaptionsWhole(*dialog);
    }
    // The start stays at 7 from the scan before. Up to 247 there are 241 addresses to ask, so the
    // scan is still running while the captions are measured.
    dialog->toBox()->setValue(247);
    dialog->startButton()->click();
    ASSERT_TRUE(dialog->abortButton()->isVisible());
    {
        SCOPED_TRACE("running");
        expectCaptionsWhole(*dialog);
    }
    // Ends the long scan before the dialog and the simulator are torn down.
    dialog->abortButton()->click();
}

} // namespace
