#include "schema_form.h"

#include "app/app_icons.h"
#include "app/dialog_runner.h"
#include "app/navigation_bar.h"
#include "app/schema_form_host.h"
#include "app/schema_param_form.h"
#include "app/transfer_progress_view.h"
#include "app/unbuilt_commands.h"
#include "core/message_sink.h"
#include "core/process_flags.h"
#include "core/program_folder.h"
#include "core/schema_types.h"
#include "core/settings_store.h"
#include "core/xml_nesting.h"
#include "link/drive_link.h"
#include "link/section_transfer.h"
#include "schema/diagram_page.h"
#include "schema/param_tree.h"
#include "schema/schema_editor.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSettings>
#include <QSplitter>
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
    QAction* TSchemaForm::*action;
    const char* caption;
    const char* hint;
    bool enabledOffline;
};

const TaskInfo tasks[] = {
    {&TSchemaForm::ConnectAction, "Соединиться с ПЧ", "Установить связь с преобразователем частоты",
     true},
    {&TSchemaForm::DisconnectAction, "Разъединиться с ПЧ", "Разорвать связь с преобразователем",
     false},
    {&TSchemaForm::ReceiveAllAction, "Параметры ПЧ в схему",
     "Прочитать все параметры преобразователя в схему", false},
    {&TSchemaForm::TransmitAllAction, "Параметры схемы в ПЧ",
     "Записать все параметры схемы в преобразователь", false},
    {&TSchemaForm::TransmitEditedAction, "Записать изменения в ПЧ",
     "Записать в преобразователь измененные параметры", false},
    {&TSchemaForm::StopTransferAction, "Прервать передачу", "Остановить передачу параметров",
     false},
    {&TSchemaForm::MonitoringAction, "Запустить мониторинг",
     "Опрашивать контролируемые величины преобразователя", false},
    {&TSchemaForm::StatusLineAction, "Строка состояния", "Прочитать строку состояния привода",
     false},
    {&TSchemaForm::SelectParamSetAction, "Выбрать активный набор параметров",
     "Выбрать, какой из четырех наборов параметров активен", true},
    {&TSchemaForm::AngleCorrectionAction, "Определение угла коррекции датчика скорости",
     "Перевести привод в режим определения угла коррекции датчика", false},
    {&TSchemaForm::ResetSettingsAction, "Сброс настроек", "Сбросить настройки преобразователя",
     false},
    {&TSchemaForm::AutoSetupAction, "Запуск Автонастройки ПЧ",
     "Перевести привод в режим автонастройки", false},
};

} // namespace

TSchemaForm::TSchemaForm(SchemaFormHost* host, bool openedFromFile, QWidget* parent)
    : QWidget(parent), m_host(host), m_openedFromFile(openedFromFile), m_opening(openedFromFile) {
    setProperty("helpContext", 5);
    setWindowIcon(AppIcons::icon(AppIcons::Picture::Schema));
    buildActions();
    buildPages();
    buildNavigation();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_nav);
    splitter->addWidget(m_pages);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    // The navigation bar is as wide as its longest link.
    const int navWidth = m_nav->widget()->sizeHint().width() + 20;
    splitter->setSizes({navWidth, std::max(600, width() - navWidth)});
    layout->addWidget(splitter);
    onPageChanged(ModesPage);
    resize(1100, 700);
}

TSchemaForm::~TSchemaForm() {
    // The transfers use the link, and the link the editor; the trees live on the pages but
    // belong to the editor: let them go in that order, while the pages still stand, so that
    // nothing is deleted twice.
    m_transfer.reset();
    m_link.reset();
    m_editor.reset();
}

namespace {
const QString linkSettingsGroup = QStringLiteral("TSchemaForm");
}

void TSchemaForm::createLink() {
    m_link = std::make_unique<DriveLink>(&m_registerMap, &m_doc, m_schemaType);
    m_link->setEditor(m_editor.get());
    m_link->setAccessLevel(m_accessLevel);
    m_editor->setDriveSeam(m_link.get());
    m_transfer = std::make_unique<SectionTransfer>(m_link->engine());
    m_transfer->setEditor(m_editor.get());
    new TransferProgressView(m_transfer.get(), this);

    connect(ConnectAction, &QAction::triggered, m_link.get(), &DriveLink::connectDrive);
    connect(DisconnectAction, &QAction::triggered, m_link.get(), &DriveLink::disconnectDrive);
    connect(ReceiveAllAction, &QAction::triggered, m_transfer.get(),
            [this] { m_transfer->receiveAll(ProcessFlags::compatibility()); });
    connect(TransmitAllAction, &QAction::triggered, m_transfer.get(),
            [this] { m_transfer->transmitAll(ProcessFlags::compatibility()); });
    connect(TransmitEditedAction, &QAction::triggered, m_transfer.get(),
            &SectionTransfer::writeEdited);
    connect(StopTransferAction, &QAction::triggered, m_transfer.get(), &SectionTransfer::stop);

    connect(m_link.get(), &DriveLink::stateChanged, this, [this] {
        setOnline(m_link->isOnline());
        emit linkStateChanged();
    });
    connect(m_link.get(), &DriveLink::lampsChanged, this, &TSchemaForm::lampsChanged);
    connect(m_link.get(), &DriveLink::commandsChanged, this, &TSchemaForm::syncLinkActions);
    connect(m_link.get(), &DriveLink::closeProgressRequested, m_transfer.get(),
            &SectionTransfer::abandon);
    connect(m_transfer.get(), &SectionTransfer::documentModified, this,
            [this] { SetModified(true); });
    // The diagram's refresh of the tree also takes display units the drive sent.
    m_transfer->setTreeRefresh([this] {
        if (m_diagram)
            m_diagram->RefreshMainTree();
        else
            m_editor->refreshMainTree();
    });
    connect(m_transfer.get(), &SectionTransfer::diagramRefreshRequested, this, [this] {
        if (m_diagram)
            m_diagram->RefreshDiagram();
    });
    syncLinkActions();
}

void TSchemaForm::syncLinkActions() {
    const LinkCommands& c = m_link->commands();
    ConnectAction->setEnabled(c.connect);
    DisconnectAction->setEnabled(c.disconnect);
    ReceiveAllAction->setEnabled(c.receiveAll);
    TransmitAllAction->setEnabled(c.transmitAll && m_accessLevel > 0);
    TransmitEditedAction->setEnabled(c.writeEdited && m_accessLevel > 0);
    StopTransferAction->setEnabled(c.stopTransfer);
    MonitoringAction->setEnabled(c.monitoring);
    StatusLineAction->setEnabled(c.statusLine);
    AngleCorrectionAction->setEnabled(c.sensorAngle);
    ResetSettingsAction->setEnabled(c.settingsReset && m_accessLevel > 0);
    AutoSetupAction->setEnabled(c.autoSetup && m_accessLevel > 0);
    emit linkCommandsChanged();
}

void TSchemaForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_link)
        return;
    // The master takes the window's stored settings at its first showing; the process-wide
    // record then follows the shown window.
    if (!m_linkSettingsRestored) {
        auto settings = SettingsStore::open();
        settings->beginGroup(linkSettingsGroup);
        m_link->restoreSettings(*settings);
        m_linkSettingsRestored = true;
    }
    m_link->loadRecordFromMaster();
}

void TSchemaForm::buildActions() {
    for (const TaskInfo& t : tasks) {
        auto* action = new QAction(QString::fromUtf8(t.caption), this);
        action->setStatusTip(QString::fromUtf8(t.hint));
        action->setEnabled(t.enabledOffline);
        this->*(t.action) = action;
    }
    // Monitoring, the status line, the active set and the procedures come with the live layer.
    UnbuiltCommands::announce({MonitoringAction, StatusLineAction, SelectParamSetAction,
                               AngleCorrectionAction, ResetSettingsAction, AutoSetupAction});
    FullExpandAction = new QAction(QStringLiteral("Раскрыть все"), this);
    FullCollapseAction = new QAction(QStringLiteral("Свернуть все"), this);
    RefreshInspectorAction = new QAction(QStringLiteral("Обновить список"), this);
    RefreshInspectorAction->setVisible(false);
    connect(FullExpandAction, &QAction::triggered, this, [this] {
        if (m_editor)
            m_editor->expandAll();
    });
    connect(FullCollapseAction, &QAction::triggered, this, [this] {
        if (m_editor)
            m_editor->collapseAll();
    });
    connect(RefreshInspectorAction, &QAction::triggered, this, [this] {
        if (!m_editor)
            return;
        if (currentPage() == ParamsPage)
            m_editor->refreshMonitorValues();
        else if (currentPage() == SchemaPage && m_diagram)
            m_diagram->RefreshMainTree();
    });
}

void TSchemaForm::buildPages() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("cxPageControl1"));
    m_pages->setDocumentMode(true);

    m_modesPage = new QWidget(m_pages);
    auto* modesLayout = new QHBoxLayout(m_modesPage);
    modesLayout->setContentsMargins(2, 2, 2, 2);
    m_modesSide = new QWidget(m_modesPage);
    m_modesSideLayout = new QVBoxLayout(m_modesSide);
    m_modesSideLayout->setContentsMargins(0, 0, 0, 0);
    // Empty until the status and control panels are placed in it.
    m_modesSide->hide();
    modesLayout->addWidget(m_modesSide);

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
    connect(m_pages, &QTabWidget::currentChanged, this, &TSchemaForm::onPageChanged);
}

void TSchemaForm::buildNavigation() {
    m_nav = new NavigationBar(this);
    m_nav->setProperty("helpContext", 9);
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
            if (m_editor)
                m_editor->expandSection(section);
        });
        m_paramGroups->addLink(action);
    }
    m_paramGroups->addLink(FullExpandAction);
    m_paramGroups->addLink(FullCollapseAction);
}

void TSchemaForm::placeTrees() {
    ParamTree* monitor = m_editor->tree(TreeKind::Monitor);
    ParamTree* main = m_editor->tree(TreeKind::Main);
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
    monitor->setProperty("helpContext", 11);
    main->setProperty("helpContext", 14);
    static_cast<QHBoxLayout*>(m_modesPage->layout())->insertWidget(0, monitor, 1);
    m_paramsPage->layout()->addWidget(main);
}

int TSchemaForm::currentPage() const {
    return m_pages->currentIndex();
}
void TSchemaForm::setCurrentPage(int page) {
    m_pages->setCurrentIndex(page);
}

void TSchemaForm::onPageChanged(int page) {
    m_paramGroups->setVisible(page == ParamsPage);
    if (m_outOfDate && m_editor) {
        if (m_lastPage == SchemaPage && page == ParamsPage) {
            if (m_diagram)
                m_diagram->RefreshMainTree();
            else
                m_editor->refreshMainTree();
            m_outOfDate = false;
        } else if (m_lastPage == ParamsPage && page == SchemaPage) {
            if (m_diagram)
                m_diagram->RefreshDiagram();
            emit diagramRefreshRequested();
            m_outOfDate = false;
        }
    }
    m_lastPage = page;
    emit pageChanged(page);
}

bool TSchemaForm::buildDiagram(bool withTrees) {
    m_diagram = new DiagramPage(&m_doc, withTrees ? m_editor.get() : nullptr, m_schemaType,
                                m_diagramHolder);
    m_diagramHolder->layout()->addWidget(m_diagram);
    m_diagram->setAccessLevel(m_accessLevel);
    connect(m_diagram, &DiagramPage::modified, this, [this] { SetModified(true); });
    connect(this, &TSchemaForm::accessLevelApplied, m_diagram, &DiagramPage::setAccessLevel);
    return m_diagram->isChartLoaded();
}

QString TSchemaForm::chartFile() const {
    return m_diagram ? m_diagram->chartPath() : QString();
}

bool TSchemaForm::loadRegisterMap(const QString& mapPath, const QString& missingText) {
    if (m_registerMap.load(mapPath))
        return true;
    const QStringList broken = m_registerMap.rowErrors();
    if (broken.isEmpty()) {
        messages().error(missingText);
        return true;
    }
    // Every broken row by its ID, but a file broken throughout must not make a box taller
    // than the screen.
    constexpr int shownRows = 20;
    QString text =
        QStringLiteral("Системный файл  ") + mapPath + QStringLiteral(" содержит неверные строки:");
    for (int i = 0; i < broken.size() && i < shownRows; ++i)
        text += QLatin1Char('\n') + broken.at(i);
    if (broken.size() > shownRows)
        text += QStringLiteral("\n... и ещё %1").arg(broken.size() - shownRows);
    messages().error(text);
    return false;
}

bool TSchemaForm::LoadSchema(const QString& path, QString* error) {
    bool ok = true;
    QString why;

    // Power-size limits first: a new schema takes its size's limits from them.
    const QString nodesPath = ProgramFolder::sysFile(QStringLiteral("NodesMaxList.xml"));
    QFile nodesFile(nodesPath);
    const QByteArray nodesData =
        nodesFile.open(QIODevice::ReadOnly) ? nodesFile.readAll() : QByteArray();
    if (nodesData.isEmpty() || !XmlNesting::withinBound(nodesData) ||
        !m_nodes.setContent(nodesData)) {
        ok = false;
        why = QStringLiteral("не прочитан ") + nodesPath;
    }

    // The document; a file that does not load leaves nothing half-read behind.
    if (ok && !m_doc.load(path, &why))
        ok = false;

    if (ok) {
        // Templates are not recent files.
        if (!isTemplatePath(path) && m_host)
            m_host->addRecentFile(path);

        // Without the register map the schema still opens; transfers then find nothing.
        // A map with broken rows is another matter: transfers would put values onto other
        // parameters' registers, so the window does not open with it.
        const QString mapPath = ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"));
        if (!loadRegisterMap(mapPath, QStringLiteral("Не найден системный файл  ") + mapPath)) {
            ok = false;
            why = mapPath;
        }

        // The diagram starts on the drive's active set; the type decides trees, diagram and
        // transfer tables.
        m_shownParamSet = m_doc.currParamSet();
        m_schemaType = m_doc.schemaType();

        // Rows are read-only or not by the level the program runs at now.
        m_accessLevel = m_host ? m_host->accessLevel() : 0;

        // A new schema takes the limits of its power size.
        if (!m_openedFromFile) {
            m_doc.setPowerSize(m_newPowerSize);
            if (!m_doc.applyNodesMaxList(m_nodes, m_newPowerSize, &why))
                ok = false;
        }
    }

    // Diagram and trees by schema type.
    if (ok) {
        const bool known = (m_schemaType >= 1 && m_schemaType <= 4) || m_schemaType == 6;
        if (m_schemaType == 6) {
            const QString mapPath = ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"));
            if (!loadRegisterMap(mapPath,
                                 QStringLiteral("Не могу загрузить файл данных ") + mapPath)) {
                ok = false;
                why = mapPath;
            }
        }
        m_editor = std::make_unique<SchemaEditor>(&m_doc, m_schemaType);
        m_editor->setAccessLevel(m_accessLevel);
        createLink();
        if (known && !m_editor->build(&why))
            ok = false;
        if (!known)
            AngleCorrectionAction->setVisible(false);
        placeTrees();
        if (m_host && !m_host->mainColumnWidths().isEmpty())
            m_editor->setMainColumnWidths(m_host->mainColumnWidths());
        connect(m_editor.get(), &SchemaEditor::modified, this, [this] { SetModified(true); });
        connect(m_editor.get(), &SchemaEditor::diagramOutOfDate, this,
                [this] { m_outOfDate = true; });
        connect(m_editor.get(), &SchemaEditor::focusedPathChanged, this,
                &TSchemaForm::focusedPathChanged);
        connect(m_editor.get(), &SchemaEditor::activeParamSetChanged, this,
                &TSchemaForm::activeParamSetChanged);
        if (!buildDiagram(known && ok)) {
            ok = false;
            why = QStringLiteral("не прочитан ") + chartFile();
        }
        connect(m_editor.get(), &SchemaEditor::activeParamSetChanged, m_diagram,
                &DiagramPage::activeParamSetChanged);
        if (ok && known)
            m_diagram->RefreshDiagram();
    }

    // A file that was opened is this window's file (and the one it may replace on Save); a
    // template keeps the new schema's name.
    if (m_openedFromFile) {
        SetSchemaFileName(path);
        m_heldFile = QFileInfo(path).canonicalFilePath();
    }
    m_opening = false;
    if (error)
        *error = why;
    return ok;
}

bool TSchemaForm::createFromTemplate(int typeIndex, int powerSize, const QString& name,
                                     QString* error) {
    m_newPowerSize = powerSize;
    const int code = typeIndex >= 0 && typeIndex < SchemaTypes::LastCreatable ? typeIndex + 1 : 2;
    const bool ok = LoadSchema(ProgramFolder::sysFile(SchemaTypes::templateFile(code)), error);
    SetSchemaFileName(ProgramFolder::dataFile(name + QStringLiteral(".xml")));
    return ok;
}

bool TSchemaForm::SaveSchema(const QString& path, QString* error) {
    const bool ok = m_doc.save(path, error);
    SetSchemaFileName(path);
    if (ok) {
        m_heldFile = QFileInfo(path).canonicalFilePath();
        m_replaceAgreed.clear();
    }
    return ok;
}

bool TSchemaForm::holdsFile(const QString& path) const {
    const QString file = QFileInfo(path).canonicalFilePath();
    return !file.isEmpty() && file == m_heldFile;
}

bool TSchemaForm::confirmReplace(const QString& path, bool evenOwnFile) {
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

QString TSchemaForm::replaceQuestion(const QString& path) {
    return QStringLiteral("Файл \"%1\" уже существует. Заменить его?")
        .arg(QDir::toNativeSeparators(path));
}

void TSchemaForm::SetSchemaFileName(const QString& path) {
    m_path = path;
    setWindowTitle(path);
    if (!m_doc.isNull())
        m_doc.setValue(QStringLiteral("Name"), QFileInfo(path).fileName());
    emit pathChanged(path);
}

void TSchemaForm::SetModified(bool modified) {
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

std::pair<QString, QString> TSchemaForm::GetSchemaTypeNames(int code) {
    return {SchemaTypes::shortName(code), SchemaTypes::description(code)};
}

QString TSchemaForm::GetPowerSizeText(int n) const {
    return SchemaTypes::powerSizeText(m_schemaType, n);
}

void TSchemaForm::updateTypeLabel() {
    m_typeLabel = SchemaTypes::typeLabel(m_doc.schemaType(), m_doc.powerSize());
}

bool TSchemaForm::EditSchemaParams() {
    TSchemaParamForm dialog(this);
    dialog.setName(m_doc.value(QStringLiteral("Name")));
    dialog.showFixedType(m_doc.schemaType(), m_doc.powerSize());
    dialog.setTypeAndPowerReadOnly(true);
    dialog.setDescription(m_doc.contains(QStringLiteral("Description"))
                              ? m_doc.value(QStringLiteral("Description"))
                              : QStringLiteral("Нет описания"));
    dialog.setCreateDateText(m_doc.value(QStringLiteral("CreateDate")));
    dialog.setModifyDateText(m_doc.value(QStringLiteral("ModifyDate")));
    // A new name must not lead the next save over another schema's file unasked.
    const QString folder = QFileInfo(m_path).absolutePath();
    dialog.setNameCheck([this, folder](const QString& name) {
        const QString target = QDir::cleanPath(folder + QLatin1Char('/') + name);
        return target == QDir::cleanPath(m_path) || confirmReplace(target);
    });
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return false;

    const QString before = m_doc.value(QStringLiteral("Name")) + QLatin1Char('\n') +
                           m_doc.value(QStringLiteral("Description")) + QLatin1Char('\n') +
                           m_doc.value(QStringLiteral("CreateDate")) + QLatin1Char('\n') +
                           m_doc.value(QStringLiteral("ModifyDate"));
    if (!dialog.name().isEmpty())
        m_doc.setValue(QStringLiteral("Name"), dialog.name());
    m_doc.setValue(QStringLiteral("Description"), dialog.description());
    if (!dialog.createDateText().isEmpty())
        m_doc.setValue(QStringLiteral("CreateDate"), dialog.createDateText());
    if (!dialog.modifyDateText().isEmpty())
        m_doc.setValue(QStringLiteral("ModifyDate"), dialog.modifyDateText());
    // The name carries its extension; the schema stays in its folder under the new name.
    const QString name = m_doc.value(QStringLiteral("Name"));
    SetSchemaFileName(QDir::cleanPath(folder + QLatin1Char('/') + name));
    m_schemaType = m_doc.schemaType();
    const QString after = m_doc.value(QStringLiteral("Name")) + QLatin1Char('\n') +
                          m_doc.value(QStringLiteral("Description")) + QLatin1Char('\n') +
                          m_doc.value(QStringLiteral("CreateDate")) + QLatin1Char('\n') +
                          m_doc.value(QStringLiteral("ModifyDate"));
    // Changes made here must not be lost silently on closing.
    if (after != before)
        SetModified(true);
    return true;
}

void TSchemaForm::applyAccessLevel(int level) {
    m_accessLevel = level;
    if (m_editor)
        m_editor->setAccessLevel(level);
    if (m_link) {
        m_link->setAccessLevel(level);
        // Above the basic level a connected window may transmit and start the procedures.
        LinkCommands& c = m_link->engine()->commands();
        if (level > 0 && m_online) {
            c.transmitAll = !c.stopTransfer;
            c.settingsReset = true;
            c.autoSetup = true;
        }
        syncLinkActions();
    }
    emit accessLevelApplied(level);
}

void TSchemaForm::setOnline(bool online) {
    if (m_online == online)
        return;
    m_online = online;
    emit onlineChanged(online);
}

bool TSchemaForm::queryClose() {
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
            const bool saved = m_host ? m_host->saveSchema(this) : SaveSchema(m_path);
            if (!saved)
                return false;
        }
    }
    emit closing();
    if (m_link) {
        // Closing drops the link; the master's settings stay with the window's settings.
        if (m_link->commands().disconnect)
            m_link->disconnectDrive();
        auto settings = SettingsStore::open();
        settings->beginGroup(linkSettingsGroup);
        m_link->saveSettings(*settings);
    }
    if (m_host) {
        // Only a file that exists is worth offering again.
        if (!m_path.isEmpty() && !isTemplatePath(m_path) && QFileInfo::exists(m_path))
            m_host->addRecentFile(m_path);
        if (m_editor && !m_opening)
            m_host->setMainColumnWidths(m_editor->mainColumnWidths());
    }
    return true;
}

void TSchemaForm::attachSubWindow(QMdiSubWindow* window) {
    m_subWindow = window;
    window->installEventFilter(this);
}

bool TSchemaForm::eventFilter(QObject* watched, QEvent* event) {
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
