// The main window: menus, toolbar, command enabling, status panels, switches and settings.
#include "core/process_flags.h"
#include "gui/live/status_panel.h"
#include "gui/params/editor_views.h"
#include "gui/params/param_tree.h"
#include "gui/windows/main_window.h"
#include "gui/windows/navigation_bar.h"
#include "gui/windows/schema_params_dialog.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"
#include "link/drive_link.h"
#include "link/request_engine.h"
#include "params/schema_editor.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Separators become "|", so comparing one list checks the order of the commands and their grouping
// together. Texts keep their "&" mnemonics, which the expected lists must therefore include.
QStringList texts(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

// Adds nothing to AppTest but a suite name. GoogleTest builds a new fixture for each test, while
// static state such as ProcessFlags carries over from one test to the next within a process.
class MainWindowTest : public AppTest {};

TEST_F(MainWindowTest, MenusAndToolbarInTheirOrder) {
    auto main = makeMainWindow();
    QStringList menus;
    // The lists are compared whole, so a command added, renamed or moved has to be entered here as
    // well.
    for (QAction* a : main->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"Файл", "Вид", "ПЧ", "Сервис", "Отчет", "Окно", "Помощь"}));
    EXPECT_EQ(main->mainToolBar()->windowTitle(), QStringLiteral("Стандартная"));
    EXPECT_EQ(texts(main->mainToolBar()->actions()),
              (QStringList{"Создать схему", "&Открыть", "&Сохранить", "|", "Доступ",
                           "Настройка соединения", "Осциллограф", "|", "Прошивка ПО"}));
    EXPECT_EQ(main->newSchemaAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(main->openSchemaAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(main->saveSchemaAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(main->saveSchemaAsAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    ASSERT_NE(main->driveMenu(), nullptr);
    QStringList drive;
    // Text and shortcut are joined into one entry, such as "Соединиться с ПЧ F5", so a key moved
    // to another command shows up as a difference.
    for (QAction* a : main->driveMenu()->actions())
        drive << (a->isSeparator() ? QStringLiteral("|")
                                   : a->text() + QLatin1Char(' ') + a->shortcut().toString());
    EXPECT_EQ(drive, (QStringList{"Соединиться с ПЧ F5", "Разъединиться с ПЧ Shift+F5", "|",
                                  "Параметры ПЧ в схему F6", "Записать изменения в ПЧ F7", "|",
                                  "Запустить мониторинг F8"}));

    // Position 1 is "Вид" in the order checked above; moving that menu means changing this index
    // too.
    QMenu* view = main->menuBar()->actions().at(1)->menu();
    ASSERT_NE(view, nullptr);
    QMenu* toolbars = view->actions().value(0)->menu();
    ASSERT_NE(toolbars, nullptr);
    EXPECT_EQ(view->actions().value(0)->text(), QStringLiteral("Панели инструментов"));
    EXPECT_EQ(texts(toolbars->actions()), (QStringList{"Стандартная", "Отчет"}));
    EXPECT_TRUE(main->showMainToolBarAction->isChecked());
    EXPECT_TRUE(main->showReportToolBarAction->isChecked());
    // The action starts checked, so triggering it unchecks it and hides the toolbar.
    main->showMainToolBarAction->trigger();
    EXPECT_FALSE(main->mainToolBar()->isVisible());
}

TEST_F(MainWindowTest, WithoutASchemaWindowTheSchemaCommandsAreDisabled) {
    auto main = makeMainWindow();
    // These commands need a schema window to work on. They must be disabled from the start and not
    // only after a window has closed.
    for (QAction* a :
         {main->saveSchemaAction, main->saveSchemaAsAction, main->editSchemaParamsAction,
          main->openOscilloscopeAction, main->exportToExcelAction, main->connectionSettingsAction,
          main->showDirectAddressAction, main->cascadeWindowsAction, main->tileVerticallyAction})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // The counterpart: commands that work without a schema have to stay usable in an empty main
    // window.
    for (QAction* a :
         {main->newSchemaAction, main->openSchemaAction, main->exitAction,
          main->showAccessDialogAction, main->startFlasherAction, main->deferredWriteAction,
          main->compatibilityModeAction, main->helpContentsAction, main->aboutAction})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // This command is hidden as well as disabled, unlike the others in the first list.
    EXPECT_FALSE(main->showDirectAddressAction->isVisible());

    // Opening a schema enables them; closing the last one disables them again.
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 1, 2));
    ASSERT_NE(form, nullptr);
    for (QAction* a :
         {main->saveSchemaAction, main->saveSchemaAsAction, main->editSchemaParamsAction,
          main->openOscilloscopeAction, main->exportToExcelAction, main->connectionSettingsAction,
          main->cascadeWindowsAction})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // An open schema alone does not enable this one, so it is left out of the list above.
    EXPECT_FALSE(main->showDirectAddressAction->isEnabled());
    // The actions have to follow the closing of the last window too, or they would be left
    // pointing at a schema that is gone.
    ASSERT_TRUE(main->closeAll());
    EXPECT_FALSE(main->saveSchemaAction->isEnabled());
    EXPECT_FALSE(main->connectionSettingsAction->isEnabled());
}

TEST_F(MainWindowTest, StatusPanelsAtStartAndOnActivation) {
    auto main = makeMainWindow();
    StatusPanels* panels = main->statusPanels();
    EXPECT_EQ(panels->text(0), QStringLiteral("OFFLINE"));
    EXPECT_TRUE(panels->panel(0)->styleSheet().contains(QStringLiteral("bold")));
    EXPECT_EQ(panels->txLamp(), Lamp::GreenOff);
    EXPECT_EQ(panels->rxLamp(), Lamp::GreenOff);
    EXPECT_EQ(panels->text(2), QStringLiteral("Уровень доступа: базовый"));
    EXPECT_EQ(panels->text(3), QStringLiteral("Тип схемы:"));
    EXPECT_EQ(panels->text(4), QStringLiteral("Активный набор параметров: "));

    SchemaWindow* vic = main->openSchema(folder.writeSchema(QStringLiteral("vic.xml"), 2, 4));
    SchemaWindow* vsc = main->openSchema(folder.writeSchema(QStringLiteral("vsc.xml"), 3, 2));
    ASSERT_TRUE(vic && vsc);
    vsc->setCurrParamSet(3);
    emit vsc->editor()->activeParamSetChanged(3); // as the active set's row tells it
    EXPECT_EQ(panels->text(3), QStringLiteral("Тип схемы: VSC-10 А"));
    vic->link()->engine()->setOnline(true);                // as the identification sets it
    EXPECT_EQ(panels->text(0), QStringLiteral("OFFLINE")); // not the active window
    main->mdiArea()->setActiveSubWindow(vic->subWindow());
    EXPECT_EQ(panels->text(3), QStringLiteral("Тип схемы: VIC-32 А"));
    EXPECT_EQ(panels->text(0), QStringLiteral("ONLINE"));
    main->mdiArea()->setActiveSubWindow(vsc->subWindow());
    EXPECT_EQ(panels->text(4), QStringLiteral("Активный набор параметров: 3"));
    // The diagram takes the active set when it is next seen.
    vsc->setCurrentPage(SchemaWindow::SchemaPage);
    EXPECT_TRUE(QTest::qWaitFor([vsc] { return vsc->shownParamSet() == 3; }, 5000));
    EXPECT_EQ(panels->text(0), QStringLiteral("OFFLINE"));
}

TEST_F(MainWindowTest, CommandHintsGoToTheLastPanel) {
    auto main = makeMainWindow();
    // Sending the event directly does what hovering over a menu entry would, with no mouse
    // involved. sendEvent() returns after the event is handled, so the event can live on the
    // stack.
    QStatusTipEvent tip(main->showAccessDialogAction->statusTip());
    QApplication::sendEvent(main.get(), &tip);
    EXPECT_EQ(main->statusPanels()->text(5), QStringLiteral("Установка уровня доступа"));
    EXPECT_EQ(main->startFlasherAction->statusTip(),
              QStringLiteral("Прошивка ПО преобразователя частоты (вызов внешнего загрузчика)"));
    EXPECT_EQ(main->compatibilityModeAction->statusTip(),
              QStringLiteral("Включить режим отложенной передачи параметров в ПЧ"));
}

TEST_F(MainWindowTest, DeferredWriteSwitchIsRestoredAndAppliedAtShow) {
    {
        // The scope closes the settings file, and so writes it, before the main window reads it.
        QSettings settings(folder.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("TMainForm/DeferredWrite"), true);
    }
    // The flag belongs to the process, so it is first set to the opposite of the expected result.
    // The false below can then come only from restoring the switch. The two are inverse: deferred
    // writing on means immediate writing off.
    ProcessFlags::setImmediateWrite(true);
    auto main = makeMainWindow();
    EXPECT_TRUE(main->deferredWriteAction->isChecked());
    EXPECT_FALSE(ProcessFlags::immediateWrite());
    main->deferredWriteAction->trigger(); // switch off: writing is immediate again
    EXPECT_TRUE(ProcessFlags::immediateWrite());
    // Closing saves the switch, so the file is read after it, through a new settings object.
    main->close();
    QSettings settings(folder.settingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(settings.value(QStringLiteral("TMainForm/DeferredWrite")).toBool());
}

TEST_F(MainWindowTest, CompatibilitySwitchIsOffAtEveryStart) {
    {
        // The first window is destroyed at the end of this scope, so the second start is not
        // affected by one still open.
        auto main = makeMainWindow();
        main->compatibilityModeAction->trigger();
        EXPECT_TRUE(ProcessFlags::compatibility());
        main->close();
    }
    // The flag was left on by the first window and outlives it. A new window therefore has to
    // clear it, and not merely show its own switch as off.
    auto next = makeMainWindow();
    EXPECT_FALSE(next->compatibilityModeAction->isChecked());
    EXPECT_FALSE(ProcessFlags::compatibility());
}

TEST_F(MainWindowTest, SettingsOfARunAreSavedWhenTheWindowCloses) {
    {
        // Values other than 0 are planted first, so that the zeros found later show the run wrote
        // them, not that the keys were missing.
        QSettings settings(folder.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("TMainForm/LastSchemaType"), 3);
        settings.setValue(QStringLiteral("TMainForm/LastSchemaPowerSize"), 2);
    }
    const QString a = folder.writeSchema(QStringLiteral("a.xml"), 1, 1);
    const QString b = folder.writeSchema(QStringLiteral("b.xml"), 1, 1);
    {
        // A run without New saves 0 for both remembered values.
        auto main = makeMainWindow();
        // Files are added to the list without being opened, so no schema window is there to hold
        // up the closing.
        main->addRecentFile(a);
        main->addRecentFile(b);
        EXPECT_TRUE(main->close());
    }
    // This object stays open while the second run writes the same file, which is why it is
    // synchronised before it is read again.
    QSettings settings(folder.settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("TMainForm/LastSchemaType")).toInt(), 0);
    EXPECT_EQ(settings.value(QStringLiteral("TMainForm/LastSchemaPowerSize")).toInt(), 0);
    // The path is written although this run never set one, so a default ends up in the file.
    EXPECT_EQ(settings.value(QStringLiteral("TMainForm/FlasherPath")).toString(),
              QStringLiteral("c:\\"));

    {
        auto main = makeMainWindow();
        // The file added last comes first: a then b gives the list b, a.
        EXPECT_EQ(main->recentFiles().list(), (QStringList{b, a}));
        // The hook must be installed before newSchema() is called, because the dialog runs inside
        // that call.
        onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
            d.setTypeIndex(3);
            d.setPowerIndex(6);
            d.confirm();
            return d.result();
        });
        ASSERT_NE(main->newSchema(), nullptr);
        // The new schema has not been saved, so closing asks about it. "No" drops the schema and
        // lets the window close.
        recorder.answers = {MessageSink::No};
        EXPECT_TRUE(main->close());
    }
    settings.sync();
    // The dialog counts from 0 and the saved values from 1: type index 3 is stored as 4 and power
    // index 6 as 7. That leaves 0 free to mean that no schema was created in the run.
    EXPECT_EQ(settings.value(QStringLiteral("TMainForm/LastSchemaType")).toInt(), 4);
    EXPECT_EQ(settings.value(QStringLiteral("TMainForm/LastSchemaPowerSize")).toInt(), 7);
}

// The types differ only at the end of their long texts: each is shown whole in the box.
TEST_F(MainWindowTest, NewSchemaDialogShowsEveryTypeWhole) {
    auto main = makeMainWindow();
    onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
        // The dialog has to be shown first, since its layout gives the box its real width at that
        // point.
        d.show();
        QComboBox* box = d.typeChoice();
        for (int i = 0; i < box->count(); ++i) {
            box->setCurrentIndex(i);
            // The style is asked how much of the box is left for text once the frame and the arrow
            // are taken off. The box's own width would be too generous a limit.
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = false;
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                             QStyle::SC_ComboBoxEditField, box);
            // The text is measured in the box's own font: one that needs 210 pixels in a field of
            // 200 would fail here, although the box as a whole might be wider than that.
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), field.width())
                << box->itemText(i).toStdString();
        }
        d.reject();
        return int(QDialog::Rejected);
    });
    // A rejected dialog creates no window, which the caller sees as a null pointer.
    EXPECT_EQ(main->newSchema(), nullptr);
}

TEST_F(MainWindowTest, ARefusingSchemaWindowKeepsTheMainWindowOpen) {
    auto main = makeMainWindow();
    // The dialog's own starting choices are confirmed unchanged, since the type of the schema does
    // not matter here.
    onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
        d.confirm();
        return d.result();
    });
    ASSERT_NE(main->newSchema(), nullptr);
    // Cancel refuses the closing of the schema window, and that refusal has to stop the main
    // window too.
    recorder.answers = {MessageSink::Cancel};
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->schemaWindows().size(), 1);
    // The schema is still unsaved, so an answer is ready in case closing at the end of the test
    // asks again.
    recorder.answers = {MessageSink::No};
}

TEST_F(MainWindowTest, WindowMenuListsTheSchemaWindowsAndMarksTheActiveOne) {
    auto main = makeMainWindow();
    const QString a = folder.writeSchema(QStringLiteral("a.xml"), 1, 1);
    const QString b = folder.writeSchema(QStringLiteral("b.xml"), 2, 1);
    // Kept because it will be in the background once b.xml is open; activating it later shows that
    // its menu entry worked.
    SchemaWindow* first = main->openSchema(a);
    ASSERT_NE(main->openSchema(b), nullptr);
    // The list of windows is brought up to date when the menu is about to show. Emitting the
    // signal does that without opening a popup on screen.
    emit main->windowMenu()->aboutToShow();
    QStringList entries;
    QStringList checked;
    for (QAction* action : main->windowMenu()->actions()) {
        // Window entries can be checked and the arranging commands in the same menu cannot, which
        // is how the two kinds are told apart.
        if (action->isCheckable()) {
            entries << action->text();
            if (action->isChecked())
                checked << action->text();
        }
    }
    // An entry is a mnemonic number followed by the full path, in the order of opening.
    EXPECT_EQ(entries, (QStringList{"&1 " + a, "&2 " + b}));
    EXPECT_EQ(checked, QStringList{"&2 " + b});
    // Choosing an entry brings that window to the front.
    for (QAction* action : main->windowMenu()->actions()) {
        // actions() returns a copy of the list, so the loop is not upset if triggering an entry
        // changes the menu.
        if (action->text() == "&1 " + a)
            action->trigger();
    }
    EXPECT_EQ(main->activeSchemaWindow(), first);
}

} // namespace

namespace {

// The widget is shown whole: inside the window and not cut by any parent.
::testing::AssertionResult wholeInWindow(QWidget* widget, QWidget* window) {
    // Null is reported as a failure and not dereferenced, so callers can pass the result of a
    // lookup directly.
    if (!widget)
        return ::testing::AssertionFailure() << "missing";
    if (!widget->isVisible())
        return ::testing::AssertionFailure() << "hidden";
    // Position and size are taken in the window's coordinates, the common ground for comparing
    // widgets at different depths.
    const QRect placed(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (!window->rect().contains(placed))
        return ::testing::AssertionFailure()
               << "at " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
               << placed.height() << " in a window of " << window->width() << "x"
               << window->height();
    // Lying inside the window is not enough, as a narrower parent can still clip the widget: one
    // 300 pixels wide in a parent of 250 is cut however large the window is. The walk stops at the
    // window, which was checked above.
    for (QWidget* parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget()) {
        if (!QRect(parent->mapTo(window, QPoint(0, 0)), parent->size()).contains(placed))
            return ::testing::AssertionFailure() << "cut by " << parent->metaObject()->className()
                                                 << " " << parent->objectName().toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// A small screen: the window takes its size, and the "Режимы" page of a maximised schema
// window shows the status panel, the control panel and the status line whole; a large one:
// the parameter tree takes the room.
TEST_F(MainWindowTest, SchemaWindowFitsSmallAndLargeScreens) {
    folder.useDeliveredSysFiles();
    auto main = makeMainWindow();
    SchemaWindow* form = newSchemaThroughDialog(*main, SchemaType::Vic, 4);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->subWindow()->isMaximized());
    QWidget* controlPanel = form->modesSideArea()->itemAt(1)->widget();
    // A trip with a long name: the panel keeps its width and cuts the text.
    StatusLook look = StatusDecode::initialLook();
    const QString trip =
        QStringLiteral("P [Защита от отклонения напряжения питания цепей управления]");
    look.rows[0].text = trip;
    const int panelWidth = form->statusPanel()->sizeHint().width();
    form->statusPanel()->showLook(look);
    EXPECT_EQ(form->statusPanel()->sizeHint().width(), panelWidth);
    EXPECT_EQ(form->statusPanel()->text(0), trip);
    EXPECT_EQ(form->statusPanel()->topLevelItem(0)->toolTip(StatusPanel::TextColumn), trip);

    for (const QSize screen : {QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        main->resize(screen);
        form->setCurrentPage(SchemaWindow::ModesPage);
        QApplication::processEvents();
        EXPECT_EQ(main->size(), screen);
        EXPECT_TRUE(wholeInWindow(form->statusPanel(), main.get()));
        EXPECT_TRUE(wholeInWindow(controlPanel, main.get()));
        EXPECT_TRUE(wholeInWindow(main->statusBar(), main.get()));
        // Every link whole: on one line on a large screen, wrapped on a small one.
        for (const NavigationLink* link : form->findChildren<NavigationLink*>()) {
            if (!link->isVisibleTo(form))
                continue;
            EXPECT_EQ(QString(link->text()).replace('\n', ' '), link->fullText());
            EXPECT_LE(link->fontMetrics().size(0, link->text()).width(),
                      link->contentsRect().width());
            if (screen.width() >= 1920) {
                EXPECT_FALSE(link->text().contains('\n')) << link->text().toStdString();
            }
        }
        // The monitored names, values and units are all in sight, none cut.
        ParamTree* monitor = EditorViews::of(form->editor())->tree(TreeKind::Monitor);
        const auto* monitorView = static_cast<const QAbstractItemView*>(monitor);
        for (int column : {int(clnName), int(clnValue), int(clnUnit)}) {
            const int left = monitor->header()->sectionViewportPosition(column);
            EXPECT_GE(left, 0) << column;
            EXPECT_LE(left + monitor->columnWidth(column), monitor->viewport()->width()) << column;
            EXPECT_GE(monitor->columnWidth(column), monitor->header()->sectionSizeHint(column))
                << column;
        }
        EXPECT_GE(monitor->columnWidth(clnName), monitorView->sizeHintForColumn(clnName));
        EXPECT_GE(monitor->columnWidth(clnUnit), monitorView->sizeHintForColumn(clnUnit));

        form->setCurrentPage(SchemaWindow::ParamsPage);
        QApplication::processEvents();
        ParamTree* tree = EditorViews::of(form->editor())->tree(TreeKind::Main);
        EXPECT_GT(tree->width(), main->width() * 6 / 10);
        // Every caption whole; the description, last, reaches the tree's right edge.
        const int last = tree->header()->logicalIndex(tree->header()->count() - 1);
        EXPECT_GE(tree->header()->sectionViewportPosition(last) + tree->columnWidth(last),
                  tree->viewport()->width());
        for (int column = 0; column < TreeColumnCount; ++column) {
            if (tree->isColumnHidden(column))
                continue;
            EXPECT_GE(tree->columnWidth(column), tree->header()->sectionSizeHint(column)) << column;
        }
    }
}

// The link commands answer their keys in the window that is active, and only when the window
// allows them; no two commands share a key.
TEST_F(MainWindowTest, KeysReachTheActiveSchemaWindow) {
    auto main = makeMainWindow();
    QApplication::setActiveWindow(main.get());
    // Shortcuts are delivered in the active window alone, so without this wait the key presses
    // below could be lost and the test would fail at random.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_FALSE(main->driveConnectAction->isEnabled());
    QTest::keySequence(main.get(), QKeySequence(QStringLiteral("F5"))); // no window: nothing

    SchemaWindow* a = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    SchemaWindow* b = main->openSchema(folder.writeSchema(QStringLiteral("b.xml"), 2, 4));
    ASSERT_TRUE(a && b);
    // Opening b made it the active window, so a has to be brought forward before its keys are
    // tried.
    main->mdiArea()->setActiveSubWindow(a->subWindow());
    // The spies watch the windows' own actions. The key belongs to the main window's command, so a
    // count here shows that the command was passed on, and to which window.
    QSignalSpy connectA(a->connectAction, &QAction::triggered);
    QSignalSpy connectB(b->connectAction, &QAction::triggered);
    QSignalSpy receiveA(a->receiveAllAction, &QAction::triggered);
    // No drive behind the port: the connection fails at once, as the user would see it.
    qputenv("TORVANE_PORT1", (folder.path() + QStringLiteral("/no-such-port")).toLocal8Bit());
    // F5 must do all its work within this call, as the variable that leads to the missing port is
    // removed right after it.
    QTest::keySequence(main.get(), QKeySequence(QStringLiteral("F5")));
    qunsetenv("TORVANE_PORT1");
    EXPECT_EQ(connectA.count(), 1);
    EXPECT_EQ(connectB.count(), 0);
    // The whole list is compared, so a second message, for instance from the other window, would
    // fail too.
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Не удалось установить соединение")});
    // Offline, reading the drive is not allowed: neither the menu nor the key run it.
    EXPECT_FALSE(a->receiveAllAction->isEnabled());
    EXPECT_FALSE(main->driveReceiveAllAction->isEnabled());
    QTest::keySequence(main.get(), QKeySequence(QStringLiteral("F6")));
    // The key is tried as well as the enabled state, since it must not get round a disabled
    // command.
    EXPECT_EQ(receiveA.count(), 0);
    // The menu follows the window's text for the monitoring command.
    a->toggleMonitoringAction->setText(QStringLiteral("Остановить мониторинг"));
    EXPECT_EQ(main->driveMonitoringAction->text(), QStringLiteral("Остановить мониторинг"));
    main->mdiArea()->setActiveSubWindow(b->subWindow());
    // Window b kept its own text, so the menu has to take the text again on activation and not
    // just when it changes.
    EXPECT_EQ(main->driveMonitoringAction->text(), QStringLiteral("Запустить мониторинг"));

    // Ctrl+S saves the active window's schema.
    b->setModified(true);
    // The modified mark was set by hand without changing the schema; its being cleared shows that
    // the key reached the save command.
    QTest::keySequence(main.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_FALSE(b->isModified());
    EXPECT_TRUE(QFileInfo(b->path()).size() > 0);
    EXPECT_EQ(recorder.texts().size(), 1); // nothing since the failed connection

    // Each schema window's frame has its own close keys, for itself alone: they are checked
    // against the rest once.
    QList<QAction*> frameActions;
    // Both frames' actions are gathered so that the search below can leave them out.
    for (SchemaWindow* form : {a, b})
        frameActions += form->subWindow()->systemMenu()->actions();
    // Each frame repeats the same close keys, so listing both would report them as clashes. One
    // frame stands in for the two.
    QList<QAction*> actions = a->subWindow()->systemMenu()->actions();
    // The search goes through all descendants, so the actions inside the schema windows are
    // compared with the menu's as well.
    for (QAction* action : main->findChildren<QAction*>()) {
        if (!frameActions.contains(action))
            actions.append(action);
    }
    // Maps each key, by its text, to the command that has it, so a failure can name both commands.
    QMap<QString, QString> owners;
    for (QAction* action : actions) {
        for (const QKeySequence& key : action->shortcuts()) {
            const QString name = key.toString();
            // EXPECT lets the loop go on, so one run reports every clash and not just the first.
            EXPECT_FALSE(owners.contains(name))
                << name.toStdString() << ": " << owners.value(name).toStdString() << " and "
                << action->text().toStdString();
            owners.insert(name, action->text());
        }
    }
    // Shows that the keys were really collected; an empty map would have passed the loop above
    // unnoticed.
    EXPECT_TRUE(owners.contains(QStringLiteral("F8")));
    // Two answers, one for each schema window, should closing at the end of the test ask about
    // unsaved changes.
    recorder.answers = {MessageSink::No, MessageSink::No};
}
