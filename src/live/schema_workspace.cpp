#include "live/schema_workspace.h"

#include "core/message_sink.h"
#include "core/program_folder.h"
#include "core/template_limits.h"
#include "core/xml_nesting.h"
#include "link/drive_link.h"
#include "link/link_command_state.h"
#include "link/section_transfer.h"
#include "params/schema_editor.h"

#include <QFile>

SchemaWorkspace::SchemaWorkspace(QObject* parent) : QObject(parent) {}

SchemaWorkspace::~SchemaWorkspace() {
    release();
}

void SchemaWorkspace::release() {
    emit releasing();
    m_commands.reset();
    m_transfer.reset();
    m_link.reset();
    m_editor.reset();
}

bool SchemaWorkspace::loadRegisterMap(const QString& mapPath, const QString& missingText) {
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

SchemaWorkspace::LoadResult SchemaWorkspace::load(const LoadRequest& request) {
    LoadResult result;
    bool ok = true;

    // Power-size limits first: a new schema takes its size's limits from them.
    const QString nodesPath = ProgramFolder::sysFile(QStringLiteral("NodesMaxList.xml"));
    QFile nodesFile(nodesPath);
    const QByteArray nodesData =
        nodesFile.open(QIODevice::ReadOnly) ? nodesFile.readAll() : QByteArray();
    if (nodesData.isEmpty() || !XmlNesting::withinBound(nodesData) ||
        !m_nodes.setContent(nodesData)) {
        ok = false;
        result.error = QStringLiteral("не прочитан ") + nodesPath;
    }

    // The document; a file that does not load leaves nothing half-read behind.
    if (ok && !m_doc.load(request.path, &result.error))
        ok = false;
    if (!ok)
        return result;
    result.documentLoaded = true;

    // Without the register map the schema still opens; transfers then find nothing. A map
    // with broken rows is another matter: transfers would put values onto other parameters'
    // registers, so the schema does not open with it.
    const QString mapPath = ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"));
    if (request.registerMap && request.registerMap->isLoaded()) {
        m_registerMap = *request.registerMap;
    } else if (!loadRegisterMap(mapPath, QStringLiteral("Не найден системный файл  ") + mapPath)) {
        ok = false;
        result.error = mapPath;
    }

    // The type decides trees, diagram and transfer tables.
    m_schemaType = m_doc.schemaType();

    // A new schema takes the limits of its power size.
    if (request.newSchema) {
        m_doc.setPowerSize(request.newPowerSize);
        if (!m_doc.applyNodesMaxList(m_nodes, request.newPowerSize, &result.error))
            ok = false;
    }

    if (!ok)
        return result;

    // The map is read once, whatever the type: a second read of the same file for VR schemas
    // only gave a missing file two messages.
    result.knownType = SchemaTypes::isKnown(m_schemaType);

    // From here on the editor and the link exist, even when the schema cannot be used, so
    // the window can show what was read.
    m_editor = std::make_unique<SchemaEditor>(&m_doc, m_schemaType);
    m_editor->shareAccess(request.access);
    m_link = std::make_unique<DriveLink>(&m_registerMap, &m_doc, m_schemaType);
    m_link->setParameters(m_editor.get());
    // A file's own limits are not trusted alone: its type's template at its size has a say.
    m_link->engine()->setTemplateLimits(
        request.newSchema ? TemplateLimits::fromDocument(m_doc)
                          : TemplateLimits::forSchema(m_schemaType, m_doc.powerSize(), m_nodes));
    m_link->shareAccess(request.access);
    m_editor->setDriveSeam(m_link.get());
    m_transfer = std::make_unique<SectionTransfer>(m_link->engine());
    m_transfer->setParameters(m_editor.get());
    m_commands = std::make_unique<LinkCommandState>(m_link.get(), m_transfer.get());
    m_commands->setAnyEdited(!m_editor->editedRows().isEmpty());
    connect(m_editor.get(), &SchemaEditor::editedRowsChanged, m_commands.get(),
            &LinkCommandState::setAnyEdited);
    if (result.knownType && !m_editor->build(&result.error))
        ok = false;
    result.ok = ok;
    return result;
}
