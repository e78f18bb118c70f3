// The main window: menus, toolbar, command enabling, status panels, switches and settings.
#include "app/main_window.h"
#include "app/schema_params_dialog.h"
#include "app/schema_window.h"
#include "app/status_panels.h"
#include "core/process_flags.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusTipEvent>
#include <QToolBar>

namespace {

QStringList texts(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

class MainWindowTest : public AppTest {};

TEST_F(MainWindowTest, MenusAndToolbarInTheirOrder) {
    auto main = makeMainWindow();
    QStringList menus;
    for (QAction* a : main->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"Файл", "Вид", "Сервис", "Отчет", "Окно", "Помощь"}));
    EXPECT_EQ(main->mainToolBar()->windowTitle(), QStringLiteral("Стандартная"));
    EXPECT_EQ(texts(main->mainToolBar()->actions()),
              (QStringList{"Создать схему", "&Открыть", "&Сохранить", "|", "Доступ",
                           "Настройка соединения", "Осциллограф", "|", "Прошивка ПО"}));
    EXPECT_EQ(main->newSchemaAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(main->openSchemaAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));

    QMenu* view = main->menuBar()->actions().at(1)->menu();
    ASSERT_NE(view, nullptr);
    QMenu* toolbars = view->actions().value(0)->menu();
    ASSERT_NE(toolbars, nullptr);
    EXPECT_EQ(view->actions().value(0)->text(), QStringLiteral("Панели инструментов"));
    EXPECT_EQ(texts(toolbars->actions()), (QStringList{"Стандартная", "Отчет"}));
    EXPECT_TRUE(main->showMainToolBarAction->isChecked());
    EXPECT_TRUE(main->showReportToolBarAction->isChecked());
    main->showMainToolBarAction->trigger();
    EXPECT_FALSE(main->mainToolBar()->isVisible());
}

TEST_F(MainWindowTest, WithoutASchemaWindowTheSchemaCommandsAreDisabled) {
    auto main = makeMainWindow();
    for (QAction* a :
         {main->saveSchemaAction, main->saveSchemaAsAction, main->editSchemaParamsAction,
          main->openOscilloscopeAction, main->exportToExcelAction, main->connectionSettingsAction,
          main->showDirectAddressAction, main->cascadeWindowsAction, main->tileVerticallyAction})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    for (QAction* a :
         {main->newSchemaAction, main->openSchemaAction, main->exitAction,
          main->showAccessDialogAction, main->startFlasherAction, main->deferredWriteAction,
          main->compatibilityModeAction, main->helpContentsAction, main->aboutAction})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(main->showDirectAddressAction->isVisible());

    // Opening a schema enables them; closing the last one disables them again.
    SchemaWindow* form = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 1, 2));
    ASSERT_NE(form, nullptr);
    for (QAction* a :
         {main->saveSchemaAction, main->saveSchemaAsAction, main->editSchemaParamsAction,
          main->openOscilloscopeAction, main->exportToExcelAction, main->connectionSettingsAction,
          main->cascadeWindowsAction})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(main->showDirectAddressAction->isEnabled());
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
    EXPECT_EQ(panels->text(3), QStringLiteral("Тип схемы: VSC-10 А"));
    vic->setOnline(true);
    EXPECT_EQ(panels->text(0), QStringLiteral("OFFLINE")); // not the active window
    main->mdiArea()->setActiveSubWindow(vic->subWindow());
    EXPECT_EQ(panels->text(3), QStringLiteral("Тип схемы: VIC-32 А"));
    EXPECT_EQ(panels->text(0), QStringLiteral("ONLINE"));
    main->mdiArea()->setActiveSubWindow(vsc->subWindow());
    EXPECT_EQ(panels->text(4), QStringLiteral("Активный набор параметров: 3"));
    EXPECT_EQ(vsc->shownParamSet(), 3);
    EXPECT_EQ(panels->text(0), QStringLiteral("OFFLINE"));
}

TEST_F(MainWindowTest, CommandHintsGoToTheLastPanel) {
    auto main = makeMainWindow();
    QStatusTipEvent tip(main->showAccessDialogAction->statusTip());
    QApplication::sendEvent(main.get(), &tip);
    EXPECT_EQ(main->statusPanels()->text(5), QStringLiteral("Установка уровня доступа"));
    EXPECT_EQ(main->startFlasherAction->statusTip(),
              QStringLiteral("Прошивка ПО преобразователя частоты (вызов  внешнего загрузчика)"));
    EXPECT_EQ(main->compatibilityModeAction->statusTip(),
              QStringLiteral("Включить режим отложенно передачи параметров в ПЧ"));
}

TEST_F(MainWindowTest, DeferredWriteSwitchIsRestoredAndAppliedAtShow) {
    {
        QSettings settings(folder.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("TMainForm/DeferredWrite"), true);
    }
    ProcessFlags::setImmediateWrite(true);
    auto main = makeMainWindow();
    EXPECT_TRUE(main->deferredWriteAction->isChecked());
    EXPECT_FALSE(ProcessFlags::immediateWrite());
    main->deferredWriteAction->trigger(); // switch off: writing is immediate again
    EXPECT_TRUE(ProcessFlags::immediateWrite());
    main->close();
    QSettings settings(folder.settingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(settings.value(QStringLiteral("TMainForm/DeferredWrite")).toBool());
}

TEST_F(MainWindowTest, CompatibilitySwitchIsOffAtEveryStart) {
    {
        auto main = makeMainWindow();
        main->compatibilityModeAction->trigger();
        EXPECT_TRUE(ProcessFlags::compatibility());
        main->close();
    }
    auto next = makeMainWindow();
    EXPECT_FALSE(next->compatibilityModeAction->isChecked());
    EXPECT_FALSE(ProcessFlags::compatibility());
}

TEST_F(MainWindowTest, SettingsOfARunAreSavedWhenTheWindowCloses) {
    {
        QSettings settings(folder.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("TMainForm/LastSchemaType"), 3);
        settings.setValue(QStringLiteral("TMainForm/LastSchemaPowerSize"), 2);
    }
    const QString a = folder.writeSchema(QStringLiteral("a.xml"), 1, 1);
    const QString b = folder.writeSchema(QStringLiteral("b.xml"), 1, 1);
    {
        // A run without New saves 0 for both remembered values.
        auto main = makeMainWindow();
        main->addRecentFile(a);
        main->addRecentFile(b);
        EXPECT_TRUE(main->close());
    }
    QSettings settings(folder.settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("TMainForm/LastSchemaType")).toInt(), 0);
    EXPECT_EQ(settings.value(QStringLiteral("TMainForm/LastSchemaPowerSize")).toInt(), 0);
    EXPECT_EQ(settings.value(QStringLiteral("TMainForm/FlasherPath")).toString(),
              QStringLiteral("c:\\"));

    {
        auto main = makeMainWindow();
        EXPECT_EQ(main->recentFiles().list(), (QStringList{b, a}));
        onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
            d.setTypeIndex(3);
            d.setPowerIndex(6);
            d.confirm();
            return d.result();
        });
        ASSERT_NE(main->newSchema(), nullptr);
        recorder.answers = {MessageSink::No};
        EXPECT_TRUE(main->close());
    }
    settings.sync();
    EXPECT_EQ(settings.value(QStringLiteral("TMainForm/LastSchemaType")).toInt(), 4);
    EXPECT_EQ(settings.value(QStringLiteral("TMainForm/LastSchemaPowerSize")).toInt(), 7);
}

TEST_F(MainWindowTest, ARefusingSchemaWindowKeepsTheMainWindowOpen) {
    auto main = makeMainWindow();
    onDialog<SchemaParamsDialog>([](SchemaParamsDialog& d) {
        d.confirm();
        return d.result();
    });
    ASSERT_NE(main->newSchema(), nullptr);
    recorder.answers = {MessageSink::Cancel};
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->schemaWindows().size(), 1);
    recorder.answers = {MessageSink::No};
}

TEST_F(MainWindowTest, WindowMenuListsTheSchemaWindowsAndMarksTheActiveOne) {
    auto main = makeMainWindow();
    const QString a = folder.writeSchema(QStringLiteral("a.xml"), 1, 1);
    const QString b = folder.writeSchema(QStringLiteral("b.xml"), 2, 1);
    SchemaWindow* first = main->openSchema(a);
    ASSERT_NE(main->openSchema(b), nullptr);
    emit main->windowMenu()->aboutToShow();
    QStringList entries;
    QStringList checked;
    for (QAction* action : main->windowMenu()->actions()) {
        if (action->isCheckable()) {
            entries << action->text();
            if (action->isChecked())
                checked << action->text();
        }
    }
    EXPECT_EQ(entries, (QStringList{"&1 " + a, "&2 " + b}));
    EXPECT_EQ(checked, QStringList{"&2 " + b});
    // Choosing an entry brings that window to the front.
    for (QAction* action : main->windowMenu()->actions()) {
        if (action->text() == "&1 " + a)
            action->trigger();
    }
    EXPECT_EQ(main->activeSchemaWindow(), first);
}

} // namespace
