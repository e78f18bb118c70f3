#include "schema_link.h"

#include "core/program_folder.h"
#include "core/schema_types.h"
#include "link/connection_settings.h"
#include "link/modbus/modbus_master.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QThread>

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool SchemaLink::setUp(int schemaType, int size, QString* error, const QString& simType,
                       int simSize, const QStringList& simExtra) {
    type = schemaType;
    if (!doc.load(ProgramFolder::sysFile(SchemaTypes::templateFile(type)), error))
        return false;
    doc.setPowerSize(size);
    QDomDocument nodes;
    QFile nodesFile(ProgramFolder::sysFile(QStringLiteral("NodesMaxList.xml")));
    if (nodesFile.open(QIODevice::ReadOnly) && nodes.setContent(&nodesFile))
        doc.applyNodesMaxList(nodes, size);
    if (!map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml")), error))
        return false;
    editor = std::make_unique<SchemaEditor>(&doc, type);
    if (!editor->build(error))
        return false;
    link = std::make_unique<DriveLink>(&map, &doc, type);
    link->setParameters(editor.get());
    editor->setDriveSeam(link.get());
    transfer = std::make_unique<SectionTransfer>(link->engine());
    transfer->setParameters(editor.get());
    commands = std::make_unique<LinkCommandState>(link.get(), transfer.get());
    commands->setAnyEdited(!editor->editedRows().isEmpty());
    QObject::connect(editor.get(), &SchemaEditor::editedRowsChanged, commands.get(),
                     &LinkCommandState::setAnyEdited);

    DriveSimProcess::Config config;
    config.type = simType.isEmpty() ? SchemaTypes::shortName(type) : simType;
    config.size = simSize > 0 ? simSize : size;
    config.extra = simExtra;
    sim = std::make_unique<DriveSimProcess>(config);
    if (!sim->start(error))
        return false;
    sim->usePort(1);

    ConnectionSettings& s = ConnectionSettings::current();
    s = ConnectionSettings();
    s.port = 1;
    s.baudIndex = 7;
    s.protocolMode = 0;
    s.dataBits = 1;
    s.parity = 0;
    s.stopBits = 0;
    s.timeout = 1000; // generous: the machine may be busy with other tests
    s.slaveAddress = 1;
    s.refreshPeriod = 500;
    return true;
}

bool SchemaLink::connectAndWait(int timeoutMs) {
    link->connectDrive();
    waitUntil([this] { return link->isOnline() || link->stateText() == "OFFLINE"; }, timeoutMs);
    return link->isOnline();
}

bool SchemaLink::runTransfer(const std::function<void()>& start, int timeoutMs) {
    QSignalSpy finished(transfer.get(), &SectionTransfer::finished);
    start();
    return finished.count() > 0 || finished.wait(timeoutMs);
}
