#include "main_window.h"

#include "core/app_info.h"
#include "core/process_flags.h"
#include "core/program_folder.h"
#include "core/settings_store.h"
#include "gui/scope/oscilloscope_window.h"
#include "gui/windows/about_dialog.h"
#include "gui/windows/access_levels.h"
#include "gui/windows/app_icons.h"
#include "gui/windows/dialog_runner.h"
#include "gui/windows/direct_address_dialog.h"
#include "gui/windows/flasher_launcher.h"
#include "gui/windows/help_topic.h"
#include "gui/windows/help_viewer.h"
#include "gui/windows/password_dialog.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/spreadsheet_export.h"
#include "gui/windows/status_panels.h"
#include "link/drive_link.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

namespace {

using Picture = AppIcons::Picture;

struct ActionInfo {
    QAction* MainWindow::*member;
    const char* caption;
    const char* shortcut;
    const char* hint;
    int picture; // -1: none
    bool checkable;
};

constexpr int noPicture = -1;

const ActionInfo actionTable[] = {
    {&MainWindow::newSchemaAction, "Создать схему", "Ctrl+N", "Создать новую схему",
     int(Picture::New), false},
    {&MainWindow::openSchemaAction, "&Открыть", "Ctrl+O", "Открыть схему из файла",
     int(Picture::Open), false},
    {&MainWindow::saveSchemaAction, "&Сохранить", "Ctrl+S", "Сохранить схему в файл",
     int(Picture::Save), false},
    {&MainWindow::saveSchemaAsAction, "Сохранить как...", "Ctrl+Shift+S",
     "Сохранить схему в файл под другим именем", noPicture, false},
    {&MainWindow::editSchemaParamsAction, "&Параметры схемы", "", "Название, описание и даты схемы",
     noPicture, false},
    {&MainWindow::compareWithSchemaAction, "Сравнить со схемой…", "",
     "Сравнить параметры схемы с параметрами другой схемы того же типа", noPicture, false},
    {&MainWindow::exitAction, "Выход", "", "Завершить работу программы", noPicture, false},
    {&MainWindow::showMainToolBarAction, "Стандартная", "",
     "Показать или скрыть панель инструментов \"Стандартная\"", noPicture, true},
    {&MainWindow::showReportToolBarAction, "Отчет", "",
     "Показать или скрыть панель инструментов \"Отчет\"", noPicture, true},
    {&MainWindow::connectionSettingsAction, "Настройка соединения", "",
     "Настройки последовательного порта и соединение с ПЧ", int(Picture::Connection), false},
    {&MainWindow::showDirectAddressAction, "Прямая установка адреса", "",
     "Чтение и запись регистра ПЧ по его адресу", noPicture, false},
    {&MainWindow::showTrafficLogAction, "Журнал обмена", "",
     "Кадры, которыми окно схемы обменивается с ПЧ", noPicture, false},
    {&MainWindow::lineScanAction, "Поиск ПЧ на линии", "",
     "Найти ПЧ, подключённые к линии, и создать схему для найденного", noPicture, false},
    {&MainWindow::openOscilloscopeAction, "Осциллограф", "", "Открыть осциллограф",
     int(Picture::Oscilloscope), false},
    {&MainWindow::closeOscilloscopeAction, "Закрыть осциллограф", "", "Закрыть осциллограф",
     noPicture, false},
    {&MainWindow::startFlasherAction, "Прошивка ПО", "",
     "Прошивка ПО преобразователя частоты (вызов внешнего загрузчика)", int(Picture::Firmware),
     false},
    {&MainWindow::showAccessDialogAction, "Доступ", "", "Установка уровня доступа",
     int(Picture::Access), false},
    {&MainWindow::deferredWriteAction, "Отложенная запись параметров", "",
     "Записывать измененные параметры в ПЧ не сразу, а командой \"Записать изменения в ПЧ\"",
     noPicture, true},
    {&MainWindow::compatibilityModeAction, "Режим совместимости (медленно)", "",
     "Включить режим отложенной передачи параметров в ПЧ", noPicture, true},
    {&MainWindow::exportToExcelAction, "Экспорт в MS Excel", "",
     "Сводка параметров схемы в электронную таблицу", noPicture, false},
    {&MainWindow::cascadeWindowsAction, "&Каскадом", "", "Расположить окна каскадом", noPicture,
     false},
    {&MainWindow::arrangeWindowsAction, "&Упорядочить все", "", "Упорядочить окна", noPicture,
     false},
    {&MainWindow::minimizeAllWindowsAction, "&Свернуть все", "", "Свернуть все окна", noPicture,
     false},
    {&MainWindow::tileVerticallyAction, "Разделить &вертикально", "",
     "Расположить окна рядом слева направо", noPicture, false},
    {&MainWindow::tileHorizontallyAction, "Разделить &горизонтально", "",
     "Расположить окна друг под другом", noPicture, false},
    {&MainWindow::closeAllWindowsAction, "&Закрыть все", "", "Закрыть все окна схем", noPicture,
     false},
    {&MainWindow::helpContentsAction, "&Содержание", "", "Содержание справки", noPicture, false},
    {&MainWindow::aboutAction, "&О программе", "", "Сведения о программе", noPicture, false},
};

// Settings keys.
const QString keyType = QStringLiteral("LastSchemaType");
const QString keyPowerSize = QStringLiteral("LastSchemaPowerSize");
const QString keyRecent = QStringLiteral("RecentFiles");
const QString keyDeferred = QStringLiteral("DeferredWrite");
const QString keyColumns = QStringLiteral("MainTreeColumnWidths");
const QString keyGeometry = QStringLiteral("MainWindowGeometry");

QString escapeAmpersands(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString helpFilePath() {
    QString inSysFiles = ProgramFolder::sysFile(QStringLiteral("TORVANE.HLP"));
    QString beside = ProgramFolder::path() + QStringLiteral("TORVANE.HLP");
    if (!QFileInfo::exists(inSysFiles) && QFileInfo::exists(beside))
        return beside;
    return inSysFiles;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(AppInfo::title());
    setWindowIcon(AppIcons::icon(Picture::Program));
    HelpTopics::attach(this, HelpTopic::MainWindow);

    m_mdi = new QMdiArea(this);
    QLinearGradient background(0, 0, 0, 1000);
    background.setColorAt(0, QColor(176, 192, 214));
    background.setColorAt(1, QColor(128, 148, 178));
    m_mdi->setBackground(background);
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MainWindow::onSubWindowActivated);

    m_panels = new StatusPanels(statusBar());
    m_panels->setAccessText(AccessLevels::statusText(AccessLevel::Basic));

    createActions();
    createMenus();
    createToolBar();

    m_help = new HelpViewer(this);
    m_help->setHelpFile(helpFilePath());
    m_passwordDialog = new PasswordDialog(this);
    m_directAddress = new DirectAddressDialog(this);

    updateActions();
}

MainWindow::~MainWindow() {
    // Owned without being a child (see openOscilloscope); it goes before the schema windows
    // whose link it borrows.
    delete m_oscilloscope.data();
    // The schema windows outlive this object's members while the base class deletes them.
    // Every one of them, also one that is not (or no longer) listed in the window area.
    for (SchemaWindow* form : findChildren<SchemaWindow*>())
        disconnect(form, nullptr, this, nullptr);
    disconnect(m_mdi, nullptr, this, nullptr);
}

void MainWindow::createActions() {
    for (const ActionInfo& info : actionTable) {
        auto* action = new QAction(QString::fromUtf8(info.caption), this);
        if (*info.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(info.shortcut)));
        action->setStatusTip(QString::fromUtf8(info.hint));
        action->setToolTip(QString(QString::fromUtf8(info.caption)).remove(QLatin1Char('&')));
        if (info.picture != noPicture)
            action->setIcon(AppIcons::icon(static_cast<Picture>(info.picture)));
        action->setCheckable(info.checkable);
        this->*(info.member) = action;
    }
    showMainToolBarAction->setChecked(true);
    showReportToolBarAction->setChecked(true);
    showDirectAddressAction->setVisible(false);
    // Commands without a menu still answer their shortcuts when they have any.
    addAction(closeAllWindowsAction);
    addAction(closeOscilloscopeAction);

    connect(newSchemaAction, &QAction::triggered, this, [this] { newSchema(); });
    connect(openSchemaAction, &QAction::triggered, this, [this] { openFile(); });
    connect(saveSchemaAction, &QAction::triggered, this, [this] { save(); });
    connect(saveSchemaAsAction, &QAction::triggered, this, [this] { saveAs(); });
    connect(editSchemaParamsAction, &QAction::triggered, this, [this] { editSchemaParams(); });
    connect(compareWithSchemaAction, &QAction::triggered, this, [this] { compareWithSchema(); });
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    connect(connectionSettingsAction, &QAction::triggered, this, [this] {
        if (SchemaWindow* form = activeSchemaWindow()) {
            emit connectSetupRequested(form);
            showConnectionSettings(form);
        }
    });
    connect(showDirectAddressAction, &QAction::triggered, this, [this] {
        if (SchemaWindow* form = activeSchemaWindow()) {
            emit directSendRequested(form);
            showDirectAddress(form);
        }
    });
    connect(showTrafficLogAction, &QAction::triggered, this, &MainWindow::showTrafficLog);
    connect(lineScanAction, &QAction::triggered, this, &MainWindow::showLineScan);
    connect(openOscilloscopeAction, &QAction::triggered, this, [this] {
        SchemaWindow* form = activeSchemaWindow();
        if (m_oscilloscopeOpen) {
            emit oscilloscopeRaiseRequested();
            if (m_oscilloscope) {
                m_oscilloscope->showNormal();
                m_oscilloscope->raise();
                m_oscilloscope->activateWindow();
            }
        } else if (form) {
            emit oscilloscopeRequested(form);
            openOscilloscope(form);
        }
    });
    connect(closeOscilloscopeAction, &QAction::triggered, this, &MainWindow::closeOscilloscope);
    connect(startFlasherAction, &QAction::triggered, this, &MainWindow::launchFlasher);
    connect(showAccessDialogAction, &QAction::triggered, this, &MainWindow::showAccessDialog);
    connect(deferredWriteAction, &QAction::triggered, this,
            [](bool deferred) { ProcessFlags::setImmediateWrite(!deferred); });
    connect(compatibilityModeAction, &QAction::triggered, this,
            [](bool on) { ProcessFlags::setCompatibility(on); });
    connect(exportToExcelAction, &QAction::triggered, this, [this] {
        if (SchemaWindow* form = activeSchemaWindow())
            SpreadsheetExport::run(*form);
    });
    connect(cascadeWindowsAction, &QAction::triggered, m_mdi, &QMdiArea::cascadeSubWindows);
    connect(arrangeWindowsAction, &QAction::triggered, m_mdi, &QMdiArea::tileSubWindows);
    connect(minimizeAllWindowsAction, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            w->showMinimized();
    });
    connect(tileVerticallyAction, &QAction::triggered, this,
            [this] { tileWindows(Qt::Horizontal); });
    connect(tileHorizontallyAction, &QAction::triggered, this,
            [this] { tileWindows(Qt::Vertical); });
    connect(closeAllWindowsAction, &QAction::triggered, this, [this] { closeAll(); });
    connect(helpContentsAction, &QAction::triggered, this, &MainWindow::showHelpContents);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::createMenus() {
    m_fileMenu = menuBar()->addMenu(QStringLiteral("Файл"));
    m_fileMenu->addAction(newSchemaAction);
    m_fileMenu->addAction(openSchemaAction);
    m_fileMenu->addAction(saveSchemaAction);
    m_fileMenu->addAction(saveSchemaAsAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(editSchemaParamsAction);
    m_fileMenu->addAction(compareWithSchemaAction);
    m_recentSeparator = m_fileMenu->addSeparator();
    for (int i = 0; i < RecentFiles::Capacity; ++i) {
        auto* action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this,
                [this, action] { openRecentFile(action->data().toString()); });
        m_recentActions.append(action);
        m_fileMenu->addAction(action);
    }
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(exitAction);
    connect(m_fileMenu, &QMenu::aboutToShow, this, &MainWindow::updateActions);

    QMenu* view = menuBar()->addMenu(QStringLiteral("Вид"));
    QMenu* toolbars = view->addMenu(QStringLiteral("Панели инструментов"));
    toolbars->addAction(showMainToolBarAction);
    toolbars->addAction(showReportToolBarAction);

    createDriveMenu();

    QMenu* service = menuBar()->addMenu(QStringLiteral("Сервис"));
    service->addAction(connectionSettingsAction);
    service->addAction(showDirectAddressAction);
    service->addAction(showTrafficLogAction);
    service->addAction(lineScanAction);
    service->addAction(openOscilloscopeAction);
    service->addSeparator();
    service->addAction(startFlasherAction);
    service->addAction(showAccessDialogAction);
    service->addSeparator();
    service->addAction(deferredWriteAction);
    service->addAction(compatibilityModeAction);
    connect(service, &QMenu::aboutToShow, this, &MainWindow::updateActions);

    QMenu* report = menuBar()->addMenu(QStringLiteral("Отчет"));
    report->addAction(exportToExcelAction);
    connect(report, &QMenu::aboutToShow, this, &MainWindow::updateActions);

    m_windowMenu = menuBar()->addMenu(QStringLiteral("Окно"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::rebuildWindowMenu);
    rebuildWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("Помощь"));
    help->addAction(helpContentsAction);
    help->addAction(aboutAction);
}

void MainWindow::createToolBar() {
    m_toolBar = addToolBar(QStringLiteral("Стандартная"));
    m_toolBar->setObjectName(QStringLiteral("MainToolBar"));
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->addAction(newSchemaAction);
    m_toolBar->addAction(openSchemaAction);
    m_toolBar->addAction(saveSchemaAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(showAccessDialogAction);
    m_toolBar->addAction(connectionSettingsAction);
    m_toolBar->addAction(openOscilloscopeAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(startFlasherAction);
    connect(showMainToolBarAction, &QAction::triggered, m_toolBar, &QToolBar::setVisible);
    connect(m_toolBar, &QToolBar::visibilityChanged, showMainToolBarAction, &QAction::setChecked);
}

void MainWindow::rebuildRecentMenu() {
    const QStringList& paths = m_recent.list();
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* action = m_recentActions.at(i);
        if (i < paths.size()) {
            action->setText(escapeAmpersands(paths.at(i)));
            action->setData(paths.at(i));
            action->setStatusTip(QStringLiteral("Открыть ") + paths.at(i));
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    m_recentSeparator->setVisible(!paths.isEmpty());
}

void MainWindow::rebuildWindowMenu() {
    updateActions();
    m_windowMenu->clear();
    m_windowMenu->addAction(cascadeWindowsAction);
    m_windowMenu->addAction(arrangeWindowsAction);
    m_windowMenu->addAction(minimizeAllWindowsAction);
    m_windowMenu->addAction(tileVerticallyAction);
    m_windowMenu->addAction(tileHorizontallyAction);
    const QList<SchemaWindow*> forms = schemaWindows();
    if (!forms.isEmpty())
        m_windowMenu->addSeparator();
    SchemaWindow* active = activeSchemaWindow();
    int number = 1;
    for (SchemaWindow* form : forms) {
        QAction* entry = m_windowMenu->addAction(
            QStringLiteral("&%1 %2").arg(number++).arg(escapeAmpersands(form->path())));
        entry->setCheckable(true);
        entry->setChecked(form == active);
        connect(entry, &QAction::triggered, this, [this, form = QPointer<SchemaWindow>(form)] {
            if (form && form->subWindow()) {
                if (form->subWindow()->isMinimized())
                    form->subWindow()->showNormal();
                m_mdi->setActiveSubWindow(form->subWindow());
            }
        });
    }
}

void MainWindow::tileWindows(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (w->isVisible())
            windows.append(w);
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = windows.size();
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows.at(i);
        w->showNormal();
        if (orientation == Qt::Horizontal) {
            const int x0 = area.width() * i / n;
            const int x1 = area.width() * (i + 1) / n;
            w->setGeometry(x0, 0, x1 - x0, area.height());
        } else {
            const int y0 = area.height() * i / n;
            const int y1 = area.height() * (i + 1) / n;
            w->setGeometry(0, y0, area.width(), y1 - y0);
        }
    }
}

SchemaWindow* MainWindow::activeSchemaWindow() const {
    QMdiSubWindow* current = m_mdi->currentSubWindow();
    if (!current)
        return nullptr;
    auto* form = qobject_cast<SchemaWindow*>(current->widget());
    return form && !form->isClosing() ? form : nullptr;
}

QList<SchemaWindow*> MainWindow::schemaWindows() const {
    // The window area holds the windows; a window that said "closing" is no longer counted.
    QList<SchemaWindow*> out;
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* window : windows) {
        auto* form = qobject_cast<SchemaWindow*>(window->widget());
        if (form && !form->isClosing())
            out.append(form);
    }
    return out;
}

void MainWindow::updateActions() {
    SchemaWindow* form = activeSchemaWindow();
    const bool schema = form != nullptr;
    for (QAction* a :
         {saveSchemaAction, saveSchemaAsAction, editSchemaParamsAction, compareWithSchemaAction,
          openOscilloscopeAction, exportToExcelAction, showTrafficLogAction})
        a->setEnabled(schema);
    connectionSettingsAction->setEnabled(schema && !form->isOnline());
    showDirectAddressAction->setEnabled(schema && form->isOnline());
    const bool anyWindow = !m_mdi->subWindowList().isEmpty();
    for (QAction* a : {cascadeWindowsAction, arrangeWindowsAction, minimizeAllWindowsAction,
                       tileVerticallyAction, tileHorizontallyAction})
        a->setEnabled(anyWindow);
    syncDriveCommands();
}

void MainWindow::showActiveParamSet() {
    SchemaWindow* form = activeSchemaWindow();
    if (!form)
        return;
    m_panels->setActiveParamSet(QString::number(form->currParamSet()));
}

void MainWindow::refreshSchemaPanels(SchemaWindow* form) {
    showActiveParamSet();
    m_panels->setSchemaType(form->typeLabel());
    m_panels->setLinkState(form->isOnline() ? StatusPanels::LinkState::Online
                                            : StatusPanels::LinkState::Offline);
}

void MainWindow::onSubWindowActivated(QMdiSubWindow* window) {
    auto* form = window ? qobject_cast<SchemaWindow*>(window->widget()) : nullptr;
    if (form && !form->isClosing() && !form->isOpening())
        refreshSchemaPanels(form);
    // The direct address dialog writes to the drive of the window the user is looking at.
    if (m_directAddress->isVisible())
        m_directAddress->setEngine(form && form->link() ? form->link()->engine() : nullptr);
    followTrafficLog();
    updateActions();
}

void MainWindow::applyAccessLevel(AccessLevel level) {
    const AccessLevel before = m_access.level();
    m_access.setLevel(level);
    m_panels->setAccessText(AccessLevels::statusText(level));
    // The command follows the level even when no schema window is open.
    showDirectAddressAction->setVisible(level == AccessLevel::Hidden);
    const QList<SchemaWindow*> forms = schemaWindows();
    // Re-applying the same raised level changes nothing; the basic level always applies.
    if (level != before || level == AccessLevel::Basic) {
        for (auto it = forms.crbegin(); it != forms.crend(); ++it)
            (*it)->applyAccess();
    }
    updateActions();
}

void MainWindow::showAccessDialog() {
    m_passwordDialog->prepare();
    if (DialogRunner::exec(*m_passwordDialog) == QDialog::Accepted)
        applyAccessLevel(m_passwordDialog->grantedLevel());
}

void MainWindow::showAbout() {
    AboutDialog about(this);
    DialogRunner::exec(about);
}

void MainWindow::showHelpContents() {
    m_help->showContents();
}

void MainWindow::launchFlasher() {
    auto settings = SettingsStore::open();
    settings->beginGroup(settingsGroup());
    FlasherLauncher::launch(this, *settings);
}

void MainWindow::addRecentFile(const QString& path) {
    m_recent.add(path);
    rebuildRecentMenu();
}

void MainWindow::closeOscilloscope() {
    emit oscilloscopeCloseRequested();
    if (m_oscilloscope)
        m_oscilloscope->close();
    m_oscilloscopeOpen = false;
}

void MainWindow::restoreSettings() {
    auto settings = SettingsStore::open();
    settings->beginGroup(settingsGroup());
    m_rememberedType = SchemaTypes::fromCode(settings->value(keyType, 0).toInt());
    m_rememberedPowerSize = settings->value(keyPowerSize, 0).toInt();
    m_recent.setList(settings->value(keyRecent).toStringList());
    deferredWriteAction->setChecked(settings->value(keyDeferred, false).toBool());
    m_columnWidths.clear();
    for (const QVariant& v : settings->value(keyColumns).toList())
        m_columnWidths.append(v.toInt());
    rebuildRecentMenu();
}

void MainWindow::saveSettings() const {
    auto settings = SettingsStore::open();
    settings->beginGroup(settingsGroup());
    // What this run's New chose: 0 when it was not used.
    settings->setValue(keyType, SchemaTypes::code(m_lastNewType));
    settings->setValue(keyPowerSize, m_lastNewPowerSize);
    settings->setValue(keyRecent, m_recent.list());
    settings->setValue(keyDeferred, deferredWriteAction->isChecked());
    QVariantList widths;
    for (int w : m_columnWidths)
        widths.append(w);
    settings->setValue(keyColumns, widths);
    settings->setValue(keyGeometry, saveGeometry());
    if (!settings->contains(QStringLiteral("FlasherPath")))
        settings->setValue(QStringLiteral("FlasherPath"), FlasherLauncher::defaultPath());
    settings->sync();
}

void MainWindow::showOnScreen() {
    auto settings = SettingsStore::open();
    settings->beginGroup(settingsGroup());
    // A remembered geometry is fitted to the screens there are now; a maximised window
    // comes back maximised.
    if (restoreGeometry(settings->value(keyGeometry).toByteArray()))
        show();
    else
        showMaximized();
}

void MainWindow::firstShow() {
    restoreSettings();
    m_access.setLevel(AccessLevel::Basic);
    m_panels->setAccessText(AccessLevels::statusText(AccessLevel::Basic));
    showDirectAddressAction->setVisible(false);
    // The restored switch decides the write mode once; the switch itself is not flipped.
    ProcessFlags::setImmediateWrite(!deferredWriteAction->isChecked());
    compatibilityModeAction->setChecked(false);
    ProcessFlags::setCompatibility(false);
    m_oscilloscopeOpen = false;
    m_panels->setTxLamp(Lamp::GreenOff);
    m_panels->setRxLamp(Lamp::GreenOff);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        m_panels->setHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closeAll()) {
        event->ignore();
        return;
    }
    m_help->quit();
    saveSettings();
    event->accept();
}
