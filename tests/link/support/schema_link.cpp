#include "schema_link.h"
#include "gui/live/live_operations.h"

#include "core/program_folder.h"
#include "core/schema_types.h"
#include "link/connection_settings.h"
#include "modbus/modbus_master.h"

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

bool SchemaLink::loadSchema(SchemaType schemaType, int size, QString* error) {
    tearDown();
    type = schemaType;
    // "Создать схему": the type's template made into a new schema of that power size.
    SchemaWorkspace::LoadRequest request;
    request.path = ProgramFolder::sysFile(SchemaTypes::templateFile(type));
    request.newSchema = true;
    request.newPowerSize = size;
    const SchemaWorkspace::LoadResult loaded = workspace.load(request);
    LiveOperations::start(&workspace);
    editor = workspace.editor();
    link = workspace.link();
    transfer = workspace.transfer();
    commands = workspace.commandState();
    live = LiveOperations::monitors(&workspace);
    cyclogram = LiveOperations::cyclogram(&workspace);
    procedures = LiveOperations::procedures(&workspace);
    if (!loaded.ok) {
        *error = loaded.error.isEmpty() ? QStringLiteral("the workspace refused the schema")
                                        : loaded.error;
        return false;
    }
    return true;
}

void SchemaLink::useLine(int slave) {
    ConnectionSettings s;
    s.port = 1;
    s.baudIndex = 7;
    s.protocolMode = 0;
    s.dataBits = 1;
    s.parity = 0;
    s.stopBits = 0;
    s.timeout = 1000; // generous: the machine may be busy with other tests
    s.slaveAddress = slave;
    s.refreshPeriod = 500;
    link->setSettings(s);
}

bool SchemaLink::setUp(SchemaType schemaType, int size, QString* error, const QString& simType,
                       int simSize, const QStringList& simExtra) {
    if (!loadSchema(schemaType, size, error))
        return false;
    DriveSimProcess::Config config;
    config.type = simType.isEmpty() ? SchemaTypes::shortName(type) : simType;
    config.size = simSize > 0 ? simSize : size;
    config.extra = simExtra;
    sim = std::make_unique<DriveSimProcess>(config);
    if (!sim->start(error))
        return false;
    sim->usePort(1);
    useLine(1);
    return true;
}

bool SchemaLink::setUpOnLine(SchemaType schemaType, int size, int slave, QString* error) {
    if (!loadSchema(schemaType, size, error))
        return false;
    useLine(slave);
    return true;
}

void SchemaLink::changeSettings(const std::function<void(ConnectionSettings&)>& change) {
    ConnectionSettings s = link->settings();
    change(s);
    link->setSettings(s);
}

void SchemaLink::tearDown() {
    editor = nullptr;
    link = nullptr;
    transfer = nullptr;
    commands = nullptr;
    live = nullptr;
    cyclogram = nullptr;
    procedures = nullptr;
    workspace.release();
    sim.reset();
}

bool SchemaLink::connectAndWait(int timeoutMs) {
    link->connectDrive();
    waitUntil([this] { return link->isOnline() || link->stateText() == "OFFLINE"; }, timeoutMs);
    if (!link->isOnline())
        return false;
    // Going online reads the status line once; a test that counts the drive's requests
    // starts once it is answered.
    return waitUntil([this] { return link->master()->pendingCount() == 0; }, timeoutMs) &&
           link->isOnline();
}

bool SchemaLink::runTransfer(const std::function<void()>& start, int timeoutMs) {
    QSignalSpy finished(transfer, &SectionTransfer::finished);
    start();
    return finished.count() > 0 || finished.wait(timeoutMs);
}
