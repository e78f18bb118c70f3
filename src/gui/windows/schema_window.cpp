#include "schema_window.h"
#include "gui/live/live_operations.h"
#include "gui/params/editor_views.h"

#include "core/message_sink.h"
#include "core/program_folder.h"
#include "core/schema_types.h"
#include "gui/live/control_panel.h"
#include "gui/live/live_monitors.h"
#include "gui/live/status_panel.h"
#include "gui/live/trip_banner.h"
#include "gui/params/diagram_page.h"
#include "gui/params/param_tree.h"
#include "gui/windows/app_icons.h"
#include "gui/windows/compare_commands.h"
#include "gui/windows/dialog_runner.h"
#include "gui/windows/help_topic.h"
#include "gui/windows/link_settings_store.h"
#include "gui/windows/navigation_bar.h"
#include "gui/windows/schema_params_dialog.h"
#include "gui/windows/schema_window_host.h"
#include "gui/windows/transfer_progress_view.h"
#include "link/drive_link.h"
#include "link/link_command_state.h"
#include "link/request_engine.h"
#include "link/section_transfer.h"
#include "params/cell_text.h"
#include "params/schema_editor.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const std::pair<int, int> defaultMainWidths[] = {
    {clnName, 340},    {clnValue, 130}, {clnUnit, 80},         {clnRange, 220},
    {clnDefault, 110}, {clnEdited, 70}, {clnDescription, 400},
};
const std::pair<int, int> defaultMonitorWidths[] = {
    {clnName, 380},
    {clnValue, 140},
    {clnUnit, 90},
};

bool isTemplatePath(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("stp"), Qt::CaseInsensitive) == 0;
}

struct TaskInfo {
    QAction* SchemaWindow::*action;
    const char* caption;
    const char* hint;
    bool enabledOffline;
};

const TaskInfo tasks[] = {
    {&SchemaWindow::connectAction, "Соединиться с ПЧ",
     "Установить связь с преобразователем частоты", true},
    {&SchemaWindow::disconnectAction, "Разъединиться с ПЧ", "Разорвать связь с преобразователем",
     false},
    {&SchemaWindow::receiveAllAction, "Параметры ПЧ в схему",
     "Прочитать все параметры преобразователя в схему", false},
    {&SchemaWindow::transmitAllAction, "Параметры схемы в ПЧ",
     "Записать все параметры схемы в преобразователь", false},
    {&SchemaWindow::transmitEditedAction, "Записать изменения в ПЧ",
     "Записать в преобразователь измененные параметры", false},
    {&SchemaWindow::compareWithDriveAction, "Сравнить с ПЧ",
     "Прочитать параметры преобразователя и сравнить их со схемой", false},
    {&SchemaWindow::stopTransferAction, "Прервать передачу", "Остановить передачу параметров",
     false},
    {&SchemaWindow::toggleMonitoringAction, "Запустить мониторинг",
     "Опрашивать контролируемые величины преобразователя", false},
    {&SchemaWindow::readStatusLineAction, "Строка состояния", "Прочитать строку состояния привода",
     false},
    {&SchemaWindow::selectParamSetAction, "Выбрать активный набор параметров",
     "Выбрать, какой из четырех наборов параметров активен", true},
    {&SchemaWindow::determineSensorAngleAction, "Определение угла коррекции датчика скорости",
     "Перевести привод в режим определения угла коррекции датчика", false},
    {&SchemaWindow::resetSettingsAction, "Сброс настроек", "Сбросить настройки преобразователя",
     false},
    {&SchemaWindow::startAutoSetupAction, "Запуск Автонастройки ПЧ",
     "Перевести привод в режим автонастройки", false},
};

} // namespace

SchemaWindow::SchemaWindow(SchemaWindowHost* host, SchemaOrigin origin, QWidget* parent)
    : QWidget(parent), m_host(host), m_workspace(std::make_unique<SchemaWorkspace>()),
      m_openedFromFile(origin == SchemaOrigin::File), m_opening(origin == SchemaOrigin::File) {
    HelpTopics::attach(this, HelpTopic::SchemaWindow);
    setWindowIcon(AppIcons::icon(AppIcons::Picture::Schema));
    buildActions();
    buildPages();
    buildNavigation();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->addWidget(m_nav);
    // A trip is shown above whichever page is open.
    auto* pagesColumn = new QWidget(m_splitter);
    auto* pagesLayout = new QVBoxLayout(pagesColumn);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(0);
    m_tripBanner = new TripBanner(pagesColumn);
    pagesLayout->addWidget(m_tripBanner);
    pagesLayout->addWidget(m_pages, 1);
    m_splitter->addWidget(pagesColumn);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_navigationMoved = true; });
    layout->addWidget(m_splitter);
    onPageChanged(ModesPage);
    resize(1100, 700);
}

void SchemaWindow::placeNavigation() {
    if (m_navigationMoved || width() <= 0)
        return;
    // As wide as the longest link on a large screen; on a small one the pages need the room
    // more, and a link cut short shows its whole text in its tooltip.
    const int wanted =
        m_nav->widget()->sizeHint().width() + m_nav->verticalScrollBar()->sizeHint().width();
    const int navWidth = std::clamp(width() * 20 / 100, m_nav->minimumWidth(),
                                    std::max(wanted, m_nav->minimumWidth()));
    m_splitter->setSizes({navWidth, std::max(1, width() - navWidth - m_splitter->handleWidth())});
}

void SchemaWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeNavigation();
}

SchemaWindow::~SchemaWindow() {
    // The window's views go first: they use the workspace's editor, link and transfers. The
    // trees live on the pages but belong to the workspace's editor: let the workspace go while
    // the pages still stand, so that nothing is deleted twice.
    delete m_controlPanel;
    m_compare.reset();
    m_workspace->release();
}

void SchemaWindow::wireLink() {
    DriveLink* link = m_workspace->link();
    SectionTransfer* transfer = m_workspace->transfer();
    new TransferProgressView(transfer, this);

    connect(connectAction, &QAction::triggered, link, &DriveLink::connectDrive);
    connect(disconnectAction, &QAction::triggered, this, &SchemaWindow::disconnectAsked);
    connect(receiveAllAction, &QAction::triggered, this, &SchemaWindow::receiveAllAsked);
    connect(transmitAllAction, &QAction::triggered, this, &SchemaWindow::transmitAllAsked);
    connect(transmitEditedAction, &QAction::triggered, transfer, &SectionTransfer::writeEdited);
    connect(stopTransferAction, &QAction::triggered, transfer, &SectionTransfer::stop);

    connect(link->engine(), &RequestEngine::onlineChanged, this, &SchemaWindow::onlineChanged);
    connect(link, &DriveLink::stateChanged, this, &SchemaWindow::linkStateChanged);
    connect(link, &DriveLink::lampsChanged, this, &SchemaWindow::lampsChanged);
    connect(m_workspace->commandState(), &LinkCommandState::changed, this,
            &SchemaWindow::syncLinkActions);
    connect(link, &DriveLink::closeProgressRequested, transfer, &SectionTransfer::abandon);
    connect(transfer, &SectionTransfer::documentModified, this, [this] { setModified(true); });
    // The diagram's refresh of the tree also takes display units the drive sent.
    transfer->setTreeRefresh([this] {
        if (m_diagram)
            m_diagram->refreshMainTree();
        else
            editor()->refreshMainTree();
    });
    connect(transfer, &SectionTransfer::diagramRefreshRequested, this, [this] {
        if (m_diagram)
            m_diagram->refreshDiagram();
    });
    attachCompare();
    attachControl();
    syncLinkActions();
    attachMonitoring();
}

void SchemaWindow::attachMonitoring() {
    LiveMonitors* live = liveMonitors();
    live->setPages([this] { return currentPage() == ModesPage; },
                   [this] { return currentPage() == ParamsPage; });
    Monitoring* monitoring = live->monitoring();
    connect(toggleMonitoringAction, &QAction::triggered, monitoring, &Monitoring::toggle);
    connect(monitoring, &Monitoring::runningChanged, this, [this](bool running) {
        toggleMonitoringAction->setText(running ? QStringLiteral("Остановить мониторинг")
                                                : QStringLiteral("Запустить мониторинг"));
    });
    StatusLine* statusLine = live->statusLine();
    connect(readStatusLineAction, &QAction::triggered, statusLine, &StatusLine::read);

    // The status panel heads the room beside the monitored values.
    m_statusPanel = new StatusPanel(m_modesSide);
    m_modesSideLayout->insertWidget(0, m_statusPanel);
    m_modesSide->show();
    connect(statusLine, &StatusLine::lookChanged, m_statusPanel, [this, statusLine] {
        m_statusPanel->showLook(statusLine->look(), statusLine->isCurrent());
    });
    connect(statusLine, &StatusLine::lookChanged, m_tripBanner, [this, statusLine] {
        m_tripBanner->showTrips(statusLine->look().trips, statusLine->isCurrent());
    });
}

void SchemaWindow::attachCompare() {
    m_compare = std::make_unique<CompareCommands>(editor(), transfer(), this);
    m_compare->setTitleA([this] { return QFileInfo(m_path).fileName(); });
    m_compare->setRegisterMap(&m_workspace->registerMap());
    connect(compareWithDriveAction, &QAction::triggered, m_compare.get(),
            &CompareCommands::compareWithDrive);
}

void SchemaWindow::syncLinkActions() {
    const LinkCommands& c = m_workspace->commandState()->enabled();
    connectAction->setEnabled(c.connect);
    disconnectAction->setEnabled(c.disconnect);
    receiveAllAction->setEnabled(c.receiveAll);
    transmitAllAction->setEnabled(c.transmitAll);
    transmitEditedAction->setEnabled(c.writeEdited);
    compareWithDriveAction->setEnabled(c.compareWithDrive);
    stopTransferAction->setEnabled(c.stopTransfer);
    toggleMonitoringAction->setEnabled(c.monitoring);
    readStatusLineAction->setEnabled(c.statusLine);
    determineSensorAngleAction->setEnabled(c.sensorAngle);
    resetSettingsAction->setEnabled(c.settingsReset);
    startAutoSetupAction->setEnabled(c.autoSetup);
    emit linkCommandsChanged();
}

void SchemaWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!link())
        return;
    // The master takes the settings stored for this schema file at the window's first
    // showing (a new schema has no file yet), and the window's settings follow the master.
    // Only then: a maximised sub-window is shown anew each time it is activated, and that
    // must not take back what this window's dialog stored.
    if (!m_linkSettingsRestored) {
        LinkSettingsStore::restore(*link(), m_heldFile);
        link()->loadSettingsFromMaster();
        takeRunLine();
        m_linkSettingsRestored = true;
        if (m_presetLink) {
            const ConnectionSettings preset = *m_presetLink;
            presetLinkSettings(preset);
        }
    }
    if (LiveMonitors* live = liveMonitors())
        live->parameterMonitor()->windowShown();
}

void SchemaWindow::presetLinkSettings(const ConnectionSettings& settings) {
    // Before the first showing the stored settings would be restored over it.
    if (!m_linkSettingsRestored || !link()) {
        m_presetLink = settings;
        return;
    }
    m_presetLink.reset();
    ConnectionSettings s = settings;
    s.refreshPeriod = link()->settings().refreshPeriod;
    link()->setSettings(s);
}

void SchemaWindow::buildActions() {
    for (const TaskInfo& t : tasks) {
        auto* action = new QAction(QString::fromUtf8(t.caption), this);
        action->setStatusTip(QString::fromUtf8(t.hint));
        action->setEnabled(t.enabledOffline);
        this->*(t.action) = action;
    }
    expandAllAction = new QAction(QStringLiteral("Раскрыть все"), this);
    collapseAllAction = new QAction(QStringLiteral("Свернуть все"), this);
    refreshShownValuesAction = new QAction(QStringLiteral("Обновить список"), this);
    refreshShownValuesAction->setVisible(false);
    connect(expandAllAction, &QAction::triggered, this, [this] {
        if (editor())
            EditorViews::of(editor())->expandAll();
    });
    connect(collapseAllAction, &QAction::triggered, this, [this] {
        if (editor())
            EditorViews::of(editor())->collapseAll();
    });
    connect(refreshShownValuesAction, &QAction::triggered, this, [this] {
        if (!editor())
            return;
        if (currentPage() == ParamsPage)
            editor()->refreshMonitorValues();
        else if (currentPage() == SchemaPage && m_diagram)
            m_diagram->refreshMainTree();
    });
}

void SchemaWindow::buildPages() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("cxPageControl1"));
    m_pages->setDocumentMode(true);

    // A window tiled small scrolls its page rather than squeezing the panels and the values
    // below the size they are read at.
    m_modesPage = new QScrollArea(m_pages);
    m_modesPage->setFrameShape(QFrame::NoFrame);
    m_modesPage->setWidgetResizable(true);
    auto* modesContent = new QWidget(m_modesPage);
    auto* modesLayout = new QHBoxLayout(modesContent);
    modesLayout->setContentsMargins(2, 2, 2, 2);
    m_modesPage->setWidget(modesContent);
    // The monitored values take the room the panels beside them leave.
    m_modesSplitter = new QSplitter(Qt::Horizontal, modesContent);
    m_modesSplitter->setChildrenCollapsible(false);
    modesLayout->addWidget(m_modesSplitter);
    m_modesSide = new QWidget(m_modesSplitter);
    m_modesSide->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_modesSideLayout = new QVBoxLayout(m_modesSide);
    m_modesSideLayout->setContentsMargins(0, 0, 0, 0);
    // Empty until the status and control panels are placed in it.
    m_modesSide->hide();
    m_modesSplitter->addWidget(m_modesSide);

    m_paramsPage = new QWidget(m_pages);
    auto* paramsLayout = new QVBoxLayout(m_paramsPage);
    paramsLayout->setContentsMargins(2, 2, 2, 2);

    // The diagram needs the schema type; it takes its place here when the schema loads.
    m_diagramHolder = new QWidget(m_pages);
    auto* diagramLayout = new QVBoxLayout(m_diagramHolder);
    diagramLayout->setContentsMargins(0, 0, 0, 0);

    m_pages->addTab(m_modesPage, QStringLiteral("Режимы"));
    m_pages->addTab(m_paramsPage, QStringLiteral("Параметры"));
    m_pages->addTab(m_diagramHolder, QStringLiteral("Схема"));
    connect(m_pages, &QTabWidget::currentChanged, this, &SchemaWindow::onPageChanged);
}

void SchemaWindow::buildNavigation() {
    m_nav = new NavigationBar(this);
    HelpTopics::attach(m_nav, HelpTopic::ConnectionSettings);
    NavigationGroup* taskGroup = m_nav->addGroup(QStringLiteral("Задачи"));
    for (const TaskInfo& t : tasks)
        taskGroup->addLink(this->*(t.action));

    m_paramGroups = m_nav->addGroup(QStringLiteral("Группы параметров"));
    const QStringList captions = SchemaEditor::sectionCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        const int section = i + 1;
        // All section links share one command; the link pressed names the section.
        auto* action = new QAction(captions.at(i), this);
        action->setObjectName(QStringLiteral("ExpandParamSetAction"));
        action->setData(section);
        action->setVisible(!SchemaEditor::sectionLinkHidden(section));
        connect(action, &QAction::triggered, this, [this, section] {
            if (editor())
                EditorViews::of(editor())->expandSection(section);
        });
        m_paramGroups->addLink(action);
    }
    m_paramGroups->addLink(expandAllAction);
    m_paramGroups->addLink(collapseAllAction);
}

void SchemaWindow::placeTrees() {
    ParamTree* monitor = EditorViews::of(editor())->tree(TreeKind::Monitor);
    ParamTree* main = EditorViews::of(editor())->tree(TreeKind::Main);
    for (ParamTree* tree : {monitor, main}) {
        // Hiding again puts the header's section positions right: hidden columns otherwise
        // keep their room in front of the visible ones.
        for (int column = 0; column < TreeColumnCount; ++column) {
            if (tree->isColumnHidden(column)) {
                tree->setColumnHidden(column, false);
                tree->setColumnHidden(column, true);
            }
        }
    }
    // Widths a first look needs; the user's own widths are restored over them.
    for (const auto& [column, width] : defaultMainWidths)
        main->setColumnWidth(column, width);
    for (const auto& [column, width] : defaultMonitorWidths)
        monitor->setColumnWidth(column, width);
    // The monitored values are few and are read at a glance: all of them open.
    monitor->expandAll();
    HelpTopics::attach(monitor, HelpTopic::Monitor);
    HelpTopics::attach(main, HelpTopic::ParameterTree);
    monitor->viewport()->installEventFilter(this);
    m_modesSplitter->insertWidget(0, monitor);
    m_modesSplitter->setStretchFactor(0, 1);
    m_modesSplitter->setStretchFactor(1, 0);
    m_paramsPage->layout()->addWidget(main);
}

void SchemaWindow::fitColumns() {
    for (TreeKind kind : {TreeKind::Monitor, TreeKind::Main}) {
        ParamTree* tree = EditorViews::of(editor())->tree(kind);
        QHeaderView* header = tree->header();
        // The description (the last column) takes what the others leave, on a large screen too.
        header->setStretchLastSection(true);
        for (int column = 0; column < TreeColumnCount; ++column) {
            if (tree->isColumnHidden(column))
                continue;
            // Never narrower than the caption; the monitored names and units whole, since the
            // values beside them are what the page is read for.
            int width = std::max(tree->columnWidth(column), header->sectionSizeHint(column));
            // The widest value the monitor shows is the drive's date and time, in the
            // system's formats (a month's name is longer than its number).
            if (kind == TreeKind::Monitor && column == clnValue) {
                const QString widest = CellText::dateText(QDate(2000, 12, 28)) + QLatin1Char(' ') +
                                       CellText::timeText(QTime(23, 58, 58));
                width =
                    std::max(header->sectionSizeHint(column),
                             tree->fontMetrics().horizontalAdvance(widest) +
                                 2 * tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8);
            }
            if (kind == TreeKind::Monitor && column != clnValue)
                width = std::max(header->sectionSizeHint(column),
                                 static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column));
            tree->setColumnWidth(column, width);
        }
    }
    keepMonitorReadable();
}

void SchemaWindow::keepMonitorReadable() {
    // However small the window: the names whole with a number beside them, and a screenful of
    // rows; the page scrolls to the rest.
    ParamTree* monitor = EditorViews::of(editor())->tree(TreeKind::Monitor);
    const auto* view = static_cast<const QAbstractItemView*>(monitor);
    const int frame = 2 * monitor->frameWidth();
    const int number = monitor->fontMetrics().horizontalAdvance(QStringLiteral("-00000,00")) +
                       2 * monitor->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const int scrollBar = monitor->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_monitorNameWidth = monitor->columnWidth(clnName);
    m_monitorValueRoom = number;
    monitor->setMinimumWidth(std::min(m_monitorNameWidth, MonitorMinimumNameWidth) + number +
                             scrollBar + frame);
    const int row = std::max(view->sizeHintForRow(0), monitor->fontMetrics().height());
    monitor->setMinimumHeight(monitor->header()->sizeHint().height() + MonitorMinimumRows * row +
                              scrollBar + frame);
}

int SchemaWindow::currentPage() const {
    return m_pages->currentIndex();
}
void SchemaWindow::setCurrentPage(int page) {
    m_pages->setCurrentIndex(page);
}

void SchemaWindow::onPageChanged(int page) {
    m_paramGroups->setVisible(page == ParamsPage);
    if (m_outOfDate && editor()) {
        if (m_lastPage == SchemaPage && page == ParamsPage) {
            if (m_diagram)
                m_diagram->refreshMainTree();
            else
                editor()->refreshMainTree();
            m_outOfDate = false;
        } else if (m_lastPage == ParamsPage && page == SchemaPage) {
            if (m_diagram)
                m_diagram->refreshDiagram();
            emit diagramRefreshRequested();
            m_outOfDate = false;
        }
    }
    m_lastPage = page;
    if (LiveMonitors* live = liveMonitors())
        live->pageChanged();
    emit pageChanged(page);
}

bool SchemaWindow::buildDiagram(bool withTrees) {
    m_diagram =
        new DiagramPage(&document(), withTrees ? editor() : nullptr, schemaType(), m_diagramHolder);
    m_diagramHolder->layout()->addWidget(m_diagram);
    connect(m_diagram, &DiagramPage::modified, this, [this] { setModified(true); });
    connect(this, &SchemaWindow::accessApplied, m_diagram, &DiagramPage::applyAccess);
    return m_diagram->isChartLoaded();
}

QString SchemaWindow::chartFile() const {
    return m_diagram ? m_diagram->chartPath() : QString();
}

bool SchemaWindow::loadSchema(const QString& path, QString* error) {
    SchemaWorkspace::LoadRequest request;
    request.path = path;
    request.newSchema = !m_openedFromFile;
    request.newPowerSize = m_newPowerSize;
    request.access = access();
    const SchemaWorkspace::LoadResult loaded = m_workspace->load(request);
    LiveOperations::start(m_workspace.get());
    bool ok = loaded.ok;
    QString why = loaded.error;

    if (loaded.documentLoaded) {
        // Templates are not recent files.
        if (!isTemplatePath(path) && m_host)
            m_host->addRecentFile(path);
    }

    // Trees and diagram, once the workspace has its editor.
    if (SchemaEditor* editor = m_workspace->editor()) {
        wireLink();
        if (!loaded.knownType)
            determineSensorAngleAction->setVisible(false);
        placeTrees();
        if (m_host && !m_host->mainColumnWidths().isEmpty())
            EditorViews::of(editor)->setMainColumnWidths(m_host->mainColumnWidths());
        fitColumns();
        connect(editor, &SchemaEditor::modified, this, [this] { setModified(true); });
        connect(editor, &SchemaEditor::diagramOutOfDate, this, [this] { m_outOfDate = true; });
        connect(editor, &SchemaEditor::focusedPathChanged, this, &SchemaWindow::focusedPathChanged);
        connect(editor, &SchemaEditor::notice, this, [this](const QString& text) {
            if (auto* main = qobject_cast<QMainWindow*>(window()))
                main->statusBar()->showMessage(text, 5000);
        });
        connect(editor, &SchemaEditor::activeParamSetChanged, this,
                &SchemaWindow::activeParamSetChanged);
        if (!buildDiagram(loaded.knownType && ok)) {
            ok = false;
            why = QStringLiteral("не прочитан ") + chartFile();
        }
        connect(editor, &SchemaEditor::activeParamSetChanged, m_diagram,
                &DiagramPage::activeParamSetChanged);
        if (ok && loaded.knownType)
            m_diagram->refreshDiagram();
    }

    // A file that was opened is this window's file (and the one it may replace on Save); a
    // template keeps the new schema's name.
    if (m_openedFromFile) {
        setSchemaFileName(path);
        m_heldFile = QFileInfo(path).canonicalFilePath();
    }
    m_opening = false;
    if (error)
        *error = why;
    return ok;
}

bool SchemaWindow::createFromTemplate(SchemaType type, int powerSize, const QString& name,
                                      QString* error) {
    m_newPowerSize = powerSize;
    const bool ok = loadSchema(ProgramFolder::sysFile(SchemaTypes::templateFile(type)), error);
    setSchemaFileName(ProgramFolder::dataFile(name + QStringLiteral(".xml")));
    return ok;
}

bool SchemaWindow::saveSchema(const QString& path, QString* error) {
    const bool ok = document().save(path, error);
    setSchemaFileName(path);
    if (ok) {
        m_heldFile = QFileInfo(path).canonicalFilePath();
        m_replaceAgreed.clear();
    }
    return ok;
}

bool SchemaWindow::holdsFile(const QString& path) const {
    const QString file = QFileInfo(path).canonicalFilePath();
    return !file.isEmpty() && file == m_heldFile;
}

bool SchemaWindow::confirmReplace(const QString& path, bool evenOwnFile) {
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return true; // nothing there to lose
    if (!evenOwnFile && (file == m_heldFile || file == m_replaceAgreed))
        return true;
    const MessageSink::Button answer =
        messages().ask(MessageSink::Kind::Question, replaceQuestion(path), QString(),
                       MessageSink::Yes | MessageSink::No);
    if (answer != MessageSink::Yes)
        return false;
    m_replaceAgreed = file;
    return true;
}

QString SchemaWindow::replaceQuestion(const QString& path) {
    return QStringLiteral("Файл \"%1\" уже существует. Заменить его?")
        .arg(QDir::toNativeSeparators(path));
}

void SchemaWindow::setSchemaFileName(const QString& path) {
    m_path = path;
    setWindowTitle(path);
    if (!document().isNull())
        document().setValue(QStringLiteral("Name"), QFileInfo(path).fileName());
    emit pathChanged(path);
}

void SchemaWindow::setModified(bool modified) {
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

std::pair<QString, QString> SchemaWindow::schemaTypeNames(SchemaType type) {
    return {SchemaTypes::shortName(type), SchemaTypes::description(type)};
}

QString SchemaWindow::powerSizeText(int n) const {
    return SchemaTypes::powerSizeText(schemaType(), n);
}

void SchemaWindow::updateTypeLabel() {
    m_typeLabel = SchemaTypes::typeLabel(document().schemaType(), document().powerSize());
}

bool SchemaWindow::editSchemaParams() {
    SchemaParamsDialog dialog(this);
    dialog.setName(document().value(QStringLiteral("Name")));
    dialog.showFixedType(document().schemaType(), document().powerSize());
    dialog.setTypeAndPowerReadOnly(true);
    dialog.setDescription(document().contains(QStringLiteral("Description"))
                              ? document().value(QStringLiteral("Description"))
                              : QStringLiteral("Нет описания"));
    dialog.setCreateDateText(document().value(QStringLiteral("CreateDate")));
    dialog.setModifyDateText(document().value(QStringLiteral("ModifyDate")));
    // A new name must not lead the next save over another schema's file unasked.
    const QString folder = QFileInfo(m_path).absolutePath();
    dialog.setNameCheck([this, folder](const QString& name) {
        const QString target = QDir::cleanPath(folder + QLatin1Char('/') + name);
        return target == QDir::cleanPath(m_path) || confirmReplace(target);
    });
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return false;

    const QString before = document().value(QStringLiteral("Name")) + QLatin1Char('\n') +
                           document().value(QStringLiteral("Description")) + QLatin1Char('\n') +
                           document().value(QStringLiteral("CreateDate")) + QLatin1Char('\n') +
                           document().value(QStringLiteral("ModifyDate"));
    if (!dialog.name().isEmpty())
        document().setValue(QStringLiteral("Name"), dialog.name());
    document().setValue(QStringLiteral("Description"), dialog.description());
    if (!dialog.createDateText().isEmpty())
        document().setValue(QStringLiteral("CreateDate"), dialog.createDateText());
    if (!dialog.modifyDateText().isEmpty())
        document().setValue(QStringLiteral("ModifyDate"), dialog.modifyDateText());
    // The name carries its extension; the schema stays in its folder under the new name.
    const QString name = document().value(QStringLiteral("Name"));
    setSchemaFileName(QDir::cleanPath(folder + QLatin1Char('/') + name));
    const QString after = document().value(QStringLiteral("Name")) + QLatin1Char('\n') +
                          document().value(QStringLiteral("Description")) + QLatin1Char('\n') +
                          document().value(QStringLiteral("CreateDate")) + QLatin1Char('\n') +
                          document().value(QStringLiteral("ModifyDate"));
    // Changes made here must not be lost silently on closing.
    if (after != before)
        setModified(true);
    return true;
}

const AccessGrant* SchemaWindow::access() const {
    return m_host ? m_host->accessGrant() : &m_ownAccess;
}

AccessLevel SchemaWindow::accessLevel() const {
    return access()->level();
}

void SchemaWindow::applyAccess() {
    // The command state follows the level; the actions are brought back to it even when it
    // did not change.
    if (link()) {
        link()->accessChanged();
        syncLinkActions();
    }
    emit accessApplied();
}

int SchemaWindow::shownParamSet() const {
    return m_diagram ? m_diagram->shownParamSet() : currParamSet();
}

bool SchemaWindow::isOnline() const {
    return link() && link()->isOnline();
}

// One step over the complexity bound; to be split (questions, link, host) when it next changes.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool SchemaWindow::queryClose() {
    // Before anything else: an answer "No" leaves the window and the drive as they were.
    if (!confirmLeavingDrive(closeQuestion()))
        return false;
    if (m_host && m_host->isOscilloscopeOpen())
        m_host->closeOscilloscope();
    if (m_modified) {
        const MessageSink::Button answer = messages().ask(
            MessageSink::Kind::Warning, QStringLiteral("Схема была изменена. Сохранить схему?"),
            QString(), MessageSink::Yes | MessageSink::No | MessageSink::Cancel);
        if (answer != MessageSink::Yes && answer != MessageSink::No)
            return false;
        if (answer == MessageSink::Yes) {
            // A save that failed has been reported; closing now would lose the changes.
            const bool saved = m_host ? m_host->saveSchema(this) : saveSchema(m_path);
            if (!saved)
                return false;
        }
    }
    m_closing = true;
    emit closing();
    if (link()) {
        // Closing drops the link; the settings stay with the schema file last loaded or saved
        // (so "Сохранить как" takes them to the new name). A window never shown never took
        // the stored settings and must not overwrite them with the defaults.
        if (link()->state() != DriveLink::State::Offline)
            link()->disconnectDrive();
        if (m_linkSettingsRestored)
            LinkSettingsStore::save(*link(), m_heldFile);
    }
    if (m_host) {
        // Only a file that exists is worth offering again.
        if (!m_path.isEmpty() && !isTemplatePath(m_path) && QFileInfo::exists(m_path))
            m_host->addRecentFile(m_path);
        if (editor() && !m_opening)
            m_host->setMainColumnWidths(EditorViews::of(editor())->mainColumnWidths());
    }
    return true;
}

QString SchemaWindow::disconnectQuestion() {
    return QStringLiteral(
        "Привод включен (ENABLE). Задание будет сброшено в 0. Разъединиться с ПЧ?");
}

QString SchemaWindow::closeQuestion() {
    return QStringLiteral(
        "Привод включен (ENABLE). Задание будет сброшено в 0. Разъединиться с ПЧ и закрыть схему?");
}

bool SchemaWindow::driveEnabled() const {
    return link() && link()->isOnline() && link()->engine()->driveState().referenceEnabled();
}

bool SchemaWindow::confirmLeavingDrive(const QString& question) const {
    if (!driveEnabled())
        return true;
    return messages().ask(MessageSink::Kind::Warning, question, QString(),
                          MessageSink::Yes | MessageSink::No) == MessageSink::Yes;
}

void SchemaWindow::disconnectAsked() {
    if (confirmLeavingDrive(disconnectQuestion()))
        link()->disconnectDrive();
}

void SchemaWindow::attachSubWindow(QMdiSubWindow* window) {
    m_subWindow = window;
    window->installEventFilter(this);
}

void SchemaWindow::fitMonitorNames() {
    // On a narrow page the names give way (cut with "…") so that a value stays beside them;
    // with the room back they are whole again.
    ParamTree* monitor = editor() ? EditorViews::of(editor())->tree(TreeKind::Monitor) : nullptr;
    if (!monitor || m_monitorNameWidth <= 0)
        return;
    const int room = monitor->viewport()->width() - m_monitorValueRoom;
    const int width =
        std::clamp(room, std::min(m_monitorNameWidth, MonitorMinimumNameWidth), m_monitorNameWidth);
    if (monitor->columnWidth(clnName) != width)
        monitor->setColumnWidth(clnName, width);
}

bool SchemaWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && editor() &&
        watched == EditorViews::of(editor())->tree(TreeKind::Monitor)->viewport()) {
        fitMonitorNames();
        return false;
    }
    // The type first: while the frame is being destroyed other events pass here, and looking
    // at the guarded pointer then would cast a half-destroyed object.
    if (event->type() == QEvent::Close && watched == m_subWindow) {
        if (!queryClose()) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
