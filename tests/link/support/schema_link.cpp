#include "schema_link.h"

#include "core/program_folder.h"
#include "core/schema_types.h"
#include "core/template_limits.h"
#include "core/xml_nesting.h"
#include "link/connection_settings.h"
#include "modbus/modbus_master.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0.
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

// The schema and the parts of a link that holds its own.
struct SchemaLink::Own {
    SchemaDocument doc;
    RegisterMap map;
    std::unique_ptr<SchemaEditor> editor;
    std::unique_ptr<DriveLink> link;
    std::unique_ptr<SectionTransfer> transfer;
    std::unique_ptr<LinkCommandState> commands;
};

SchemaLink::SchemaLink() : SchemaLink(std::make_unique<Own>()) {}

SchemaLink::SchemaLink(std::unique_ptr<Own> own)
    : doc(own->doc), map(own->map), m_own(std::move(own)) {}

SchemaLink::SchemaLink(SchemaDocument& document, const RegisterMap& registerMap)
    : doc(document), map(registerMap) {}

SchemaLink::~SchemaLink() {
    tearDown();
}

bool SchemaLink::loadSchema(SchemaType schemaType, int size, QString* error) {
    Own& own = *m_own;
    QFile nodesFile(ProgramFolder::sysFile(QStringLiteral("NodesMaxList.xml")));
    const QByteArray nodesData =
        nodesFile.open(QIODevice::ReadOnly) ? nodesFile.readAll() : QByteArray();
    QDomDocument nodes;
    if (nodesData.isEmpty() || !XmlNesting::withinBound(nodesData) ||
        !nodes.setContent(nodesData)) {
        *error = QStringLiteral("the power-size limits were not read");
        return false;
    }
    // "Создать схему": the type's template made into a new schema of that power size.
    if (!own.doc.load(ProgramFolder::sysFile(SchemaTypes::templateFile(schemaType)), error))
        return false;
    if (!own.map.load(ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"))) &&
        !own.map.rowErrors().isEmpty()) {
        *error = QStringLiteral("the register map has broken rows");
        return false;
    }
    own.doc.setPowerSize(size);
    if (!own.doc.applyNodesMaxList(nodes, size, error))
        return false;

    own.editor = std::make_unique<SchemaEditor>(&own.doc, schemaType);
    own.link = std::make_unique<DriveLink>(&own.map, &own.doc, schemaType);
    own.link->setParameters(own.editor.get());
    own.link->engine()->setTemplateLimits(TemplateLimits::fromDocument(own.doc));
    own.editor->setDriveSeam(own.link.get());
    own.transfer = std::make_unique<SectionTransfer>(own.link->engine());
    own.transfer->setParameters(own.editor.get());
    own.commands = std::make_unique<LinkCommandState>(own.link.get(), own.transfer.get());
    own.commands->setAnyEdited(!own.editor->editedRows().isEmpty());
    QObject::connect(own.editor.get(), &SchemaEditor::editedRowsChanged, own.commands.get(),
                     &LinkCommandState::setAnyEdited);
    editor = own.editor.get();
    link = own.link.get();
    transfer = own.transfer.get();
    commands = own.commands.get();
    return own.editor->build(error);
}

void SchemaLink::releaseParts() {
    if (!m_own)
        return;
    m_own->commands.reset();
    m_own->transfer.reset();
    m_own->link.reset();
    m_own->editor.reset();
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
    tearDown();
    type = schemaType;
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
    tearDown();
    type = schemaType;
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
    releaseParts();
    sim.reset();
}

// Each of the two waits gets the full timeout, so the call can take up to twice timeoutMs. The
// first one also ends on OFFLINE, which lets a refused connection fail early.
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
    // The spy has to exist before start runs: a transfer that finishes inside start is then
    // already counted, and wait, which sees only later signals, is skipped.
    QSignalSpy finished(transfer, &SectionTransfer::finished);
    start();
    return finished.count() > 0 || finished.wait(timeoutMs);
}
