// The document commands of the main window: New, Open, recent files, Save, Save As, the
// schema parameters and closing the schema windows.
#include "main_window.h"

#include "core/message_sink.h"
#include "core/program_folder.h"
#include "core/schema_document.h"
#include "core/schema_types.h"
#include "gui/windows/compare_commands.h"
#include "gui/windows/dialog_runner.h"
#include "gui/windows/file_dialogs.h"
#include "gui/windows/schema_params_dialog.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/status_panels.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Preselection of New when nothing else decides.
constexpr SchemaType defaultType = SchemaType::Sio;
constexpr int defaultPowerSize = 4;

QString loadFailureText(const QString& path) {
    return QStringLiteral("Ошибка загрузки схемы из файла \"%1\" !").arg(path);
}

QString saveFailureText(const QString& path) {
    return QStringLiteral("Ошибка сохранения схемы в файл \"%1\" !").arg(path);
}

} // namespace

SchemaWindow* MainWindow::createSchemaWindow(SchemaOrigin origin) {
    auto* form = new SchemaWindow(this, origin);
    connect(form, &SchemaWindow::pathChanged, this, [this] { rebuildWindowMenu(); });
    connect(form, &SchemaWindow::onlineChanged, this, [this, form] {
        if (form == activeSchemaWindow())
            refreshSchemaPanels(form);
        updateActions();
    });
    connect(form, &SchemaWindow::activeParamSetChanged, this, [this, form] {
        if (form == activeSchemaWindow())
            showActiveParamSet();
    });
    connect(form, &SchemaWindow::focusedPathChanged, this, [this, form](const QString& path) {
        if (form == activeSchemaWindow())
            m_panels->setFocusedPath(path);
    });
    connect(form, &SchemaWindow::closing, this, &MainWindow::forgetSchemaWindow);
    connect(form, &QObject::destroyed, this, &MainWindow::forgetSchemaWindow);
    return form;
}

void MainWindow::showSchemaWindow(SchemaWindow* form) {
    // A schema window needs room for its trees: it opens maximised unless the user is
    // looking at several windows side by side.
    QMdiSubWindow* active = m_mdi->currentSubWindow();
    const bool maximise = !active || active->isMaximized();
    QMdiSubWindow* window = m_mdi->addSubWindow(form);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(form->windowIcon());
    form->attachSubWindow(window);
    wireLink(form);
    emit schemaWindowCreated(form);
    if (maximise)
        window->showMaximized();
    else
        window->show();
    m_mdi->setActiveSubWindow(window);
    rebuildWindowMenu();
    updateActions();
}

void MainWindow::forgetSchemaWindow() {
    if (schemaWindows().isEmpty())
        m_panels->resetSchemaPanels();
    updateActions();
}

void MainWindow::reportLoadFailure(const QString& path) {
    messages().error(loadFailureText(path));
}

QString MainWindow::freeNewSchemaName() const {
    // The count restarts with every run: a name a file in DataFiles or an open window already
    // has is skipped, so that saving the new schema replaces nothing.
    const auto taken = [this](const QString& name) {
        const QString path =
            QDir::cleanPath(ProgramFolder::dataFile(name + QStringLiteral(".xml")));
        if (QFileInfo::exists(path))
            return true;
        for (SchemaWindow* form : schemaWindows()) {
            if (QDir::cleanPath(form->path()).compare(path, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    for (int number = m_newSchemaCount + 1;; ++number) {
        QString name = QStringLiteral("Новая схема ") + QString::number(number);
        if (!taken(name))
            return name;
    }
}

SchemaWindow* MainWindow::newSchema() {
    SchemaParamsDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Параметры новой схемы"));
    dialog.setName(freeNewSchemaName());

    SchemaType type;
    int powerSize;
    if (SchemaWindow* active = activeSchemaWindow()) {
        type = active->schemaType();
        powerSize = active->powerSize();
    } else {
        // This run's own choice first, then what the last run remembered.
        const bool chosen = m_lastNewType != SchemaType::Unknown;
        type = chosen ? m_lastNewType : m_rememberedType;
        powerSize = chosen ? m_lastNewPowerSize : m_rememberedPowerSize;
        if (powerSize == 0)
            powerSize = defaultPowerSize;
    }
    if (!SchemaTypes::isCreatable(type))
        type = defaultType;
    if (powerSize < 1 || powerSize > 9)
        powerSize = defaultPowerSize;
    dialog.setType(type);
    dialog.setPowerIndex(powerSize - 1); // a size the list lacks falls back to its first entry
    const QDateTime now = QDateTime::currentDateTime();
    dialog.setCreateDate(now);
    dialog.setModifyDate(now);

    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return nullptr;
    m_lastNewType = dialog.type();
    m_lastNewPowerSize = dialog.powerIndex() + 1;
    return newSchemaFrom(dialog);
}

SchemaWindow* MainWindow::newSchemaForDrive(SchemaType type, int powerSize,
                                            const ConnectionSettings& line) {
    // The dialog New would show, filled as New fills it and taken as if confirmed.
    SchemaParamsDialog dialog(this);
    dialog.setName(freeNewSchemaName());
    dialog.setType(type);
    dialog.setPowerIndex(powerSize - 1);
    const QDateTime now = QDateTime::currentDateTime();
    dialog.setCreateDate(now);
    dialog.setModifyDate(now);
    SchemaWindow* form = newSchemaFrom(dialog);
    if (form)
        form->presetLinkSettings(line);
    return form;
}

SchemaWindow* MainWindow::newSchemaFrom(const SchemaParamsDialog& dialog) {
    const SchemaType type = dialog.type();
    const int powerSize = dialog.powerIndex() + 1;
    SchemaWindow* form = createSchemaWindow(SchemaOrigin::Template);
    QString error;
    if (!form->createFromTemplate(type, powerSize, dialog.name(), &error)) {
        const QString templatePath = ProgramFolder::sysFile(SchemaTypes::templateFile(type));
        delete form;
        reportLoadFailure(templatePath);
        return nullptr;
    }
    showSchemaWindow(form);

    form->applyAccess();
    updateActions();
    showActiveParamSet();

    SchemaDocument& doc = form->document();
    doc.setValue(QStringLiteral("Description"), dialog.description());
    doc.setInteger(QStringLiteral("SchemaType"), SchemaTypes::code(type));
    doc.setPowerSize(powerSize);
    doc.setValue(QStringLiteral("CreateDate"), dialog.createDateText());
    doc.setValue(QStringLiteral("ModifyDate"), dialog.modifyDateText());

    form->updateTypeLabel();
    m_panels->setSchemaType(form->typeLabel());
    form->setModified(true);
    ++m_newSchemaCount;
    return form;
}

SchemaWindow* MainWindow::openFile() {
    FileDialogs::Request request;
    request.caption = QStringLiteral("Открыть");
    request.folder = ProgramFolder::dataFolder();
    request.filters = {QStringLiteral("Схемы Torvane (*.xml)")};
    request.defaultSuffix = QStringLiteral("xml");
    const QString path = FileDialogs::instance().openFile(this, request);
    if (path.isEmpty())
        return nullptr;
    return openSchema(path);
}

void MainWindow::compareWithSchema() {
    SchemaWindow* form = activeSchemaWindow();
    if (!form || !form->compare())
        return;
    FileDialogs::Request request;
    request.caption = QStringLiteral("Сравнить со схемой");
    request.folder = QFileInfo(form->path()).absolutePath();
    request.filters = {QStringLiteral("Схемы Torvane (*.xml)"),
                       QStringLiteral("Шаблоны схем (*.stp)")};
    request.defaultSuffix = QStringLiteral("xml");
    const QString path = FileDialogs::instance().openFile(this, request);
    if (!path.isEmpty())
        form->compare()->compareWithFile(path);
}

SchemaWindow* MainWindow::windowHoldingFile(const QString& path) const {
    for (SchemaWindow* form : schemaWindows()) {
        if (form->holdsFile(path))
            return form;
    }
    return nullptr;
}

SchemaWindow* MainWindow::openSchema(const QString& path) {
    // One file, one window: two windows would each save over the other's edits.
    if (SchemaWindow* open = windowHoldingFile(path)) {
        if (QMdiSubWindow* window = open->subWindow()) {
            if (window->isMinimized())
                window->showNormal();
            m_mdi->setActiveSubWindow(window);
        }
        if (QFileInfo(path).suffix().compare(QLatin1String("stp"), Qt::CaseInsensitive) != 0)
            addRecentFile(path);
        return open;
    }
    SchemaWindow* form = createSchemaWindow(SchemaOrigin::File);
    if (!form->loadSchema(path)) {
        delete form;
        reportLoadFailure(path);
        return nullptr;
    }
    form->setSchemaFileName(path);
    SchemaDocument& doc = form->document();
    doc.setPowerSize(doc.powerSize());
    showSchemaWindow(form);
    form->applyAccess();
    updateActions();
    showActiveParamSet();
    form->updateTypeLabel();
    m_panels->setSchemaType(form->typeLabel());
    return form;
}

SchemaWindow* MainWindow::openRecentFile(const QString& path) {
    if (QFileInfo::exists(path))
        return openSchema(path);
    messages().error(path + QStringLiteral("\n\rFile not found."), QStringLiteral("Open"));
    return nullptr;
}

bool MainWindow::saveSchema(SchemaWindow* form) {
    const QString path = form->path();
    return form->confirmReplace(path) && writeSchema(form, path);
}

bool MainWindow::writeSchema(SchemaWindow* form, const QString& path) {
    if (!form->saveSchema(path)) {
        messages().error(saveFailureText(path));
        return false;
    }
    form->setModified(false);
    addRecentFile(path);
    return true;
}

bool MainWindow::save() {
    SchemaWindow* form = activeSchemaWindow();
    return form && saveSchema(form);
}

bool MainWindow::saveAs() {
    SchemaWindow* form = activeSchemaWindow();
    if (!form)
        return false;
    FileDialogs::Request request;
    request.caption = QStringLiteral("Сохранить как");
    request.folder = QFileInfo(form->path()).absolutePath();
    request.fileName = form->path();
    request.filters = {QStringLiteral("xml (*.xml)"), QStringLiteral("все файлы (*.*)")};
    request.defaultSuffix = QStringLiteral("xml");
    // The overwrite question is asked below, through the message sink like every other one.
    request.confirmOverwrite = false;
    const QString path = FileDialogs::instance().saveFile(this, request);
    if (path.isEmpty())
        return false;
    return form->confirmReplace(path, true) && writeSchema(form, path);
}

bool MainWindow::editSchemaParams() {
    SchemaWindow* form = activeSchemaWindow();
    return form && form->editSchemaParams();
}

bool MainWindow::closeAll() {
    const QList<SchemaWindow*> forms = schemaWindows();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        QMdiSubWindow* window = (*it)->subWindow();
        if (window && !window->close())
            return false;
    }
    return true;
}
