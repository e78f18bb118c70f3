#include "drive_session.h"

#include "cli/console_messages.h"
#include "cli/console_progress.h"
#include "core/program_folder.h"
#include "link/console_interrupt.h"
#include "link/drive_link.h"
#include "link/link_command_state.h"
#include "link/link_commands.h"
#include "link/section_transfer.h"
#include "live/status_line.h"

#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

DriveSession::DriveSession(const LineOptions& line, QTextStream& err, bool terminal)
    : m_line(line), m_progress(std::make_unique<ConsoleProgress>(err, terminal)),
      m_messages(std::make_unique<ConsoleMessages>(err)) {
    m_messages->setBeforeWrite([progress = m_progress.get()] { progress->breakLine(); });
}

DriveSession::~DriveSession() {
    if (m_workspace.link())
        m_workspace.link()->disconnectDrive();
    m_workspace.release();
    m_progress->breakLine();
}

void DriveSession::report(const QString& text) {
    m_messages->print(text);
}

QString DriveSession::levelTooLowText() {
    return QStringLiteral("Пароль не даёт уровня доступа, нужного для \"Параметры схемы в ПЧ\".");
}

bool DriveSession::load(const SchemaWorkspace::LoadRequest& request) {
    const SchemaWorkspace::LoadResult result = m_workspace.load(request);
    if (!result.ok || !result.knownType || !m_workspace.transfer()) {
        report(QStringLiteral("Ошибка загрузки схемы из файла \"%1\" !").arg(request.path));
        if (!result.error.isEmpty())
            report(result.error);
        return false;
    }
    SectionTransfer* transfer = m_workspace.transfer();
    ConsoleProgress* progress = m_progress.get();
    QObject::connect(transfer, &SectionTransfer::progressChanged, transfer,
                     [progress](const QString& text, int done, int total) {
                         progress->show(text, done, total);
                     });
    QObject::connect(transfer, &SectionTransfer::progressClosed, transfer,
                     [progress] { progress->breakLine(); });
    m_line.applyDevice();
    m_workspace.link()->setSettings(m_line.settings);
    return true;
}

bool DriveSession::openFile(const QString& path) {
    SchemaWorkspace::LoadRequest request;
    request.path = path;
    return load(request);
}

bool DriveSession::openNew(SchemaType type, int powerSize, const RegisterMap* registerMap) {
    SchemaWorkspace::LoadRequest request;
    request.registerMap = registerMap;
    request.path = ProgramFolder::sysFile(SchemaTypes::templateFile(type));
    request.newSchema = true;
    request.newPowerSize = powerSize;
    return load(request);
}

bool DriveSession::interrupted() const {
    const ConsoleInterrupt* interrupt = ConsoleInterrupt::current();
    return interrupt && interrupt->isInterrupted();
}

void DriveSession::reportInterrupted() {
    if (m_interruptReported)
        return;
    m_interruptReported = true;
    const int signal =
        ConsoleInterrupt::current() ? ConsoleInterrupt::current()->signalNumber() : 0;
    report(QStringLiteral("Команда прервана (сигнал %1).").arg(signal));
}

bool DriveSession::waitFor(const std::function<bool()>& done) {
    DriveLink* link = m_workspace.link();
    SectionTransfer* transfer = m_workspace.transfer();
    QEventLoop loop;
    const auto check = [&] {
        if (done() || link->state() == DriveLink::State::Offline)
            loop.quit();
    };
    // A transfer is stopped as "Прервать передачу" stops it: after the request on the line.
    // Anything else (waiting for the drive to answer who it is) just ends.
    const auto interrupt = [&] {
        if (transfer->isRunning())
            transfer->stop();
        else
            loop.quit();
    };
    QObject::connect(link, &DriveLink::stateChanged, &loop, check, Qt::QueuedConnection);
    QObject::connect(transfer, &SectionTransfer::finished, &loop, check, Qt::QueuedConnection);
    if (ConsoleInterrupt* console = ConsoleInterrupt::current())
        QObject::connect(console, &ConsoleInterrupt::interrupted, &loop, interrupt);
    if (interrupted() && !transfer->isRunning())
        return done();
    if (interrupted())
        transfer->stop();
    if (!done() && link->state() != DriveLink::State::Offline)
        loop.exec();
    return done();
}

bool DriveSession::connect(const QString& identification) {
    DriveLink* link = m_workspace.link();
    if (identification.isEmpty())
        link->connectDrive();
    else
        link->connectIdentified(identification);
    if (waitFor([link] { return link->isOnline(); }) && !interrupted())
        return true;
    if (interrupted())
        reportInterrupted();
    else if (m_messages->errorCount() == 0)
        report(QStringLiteral("ПЧ не ответил."));
    return false;
}

bool DriveSession::receiveAll() {
    SectionTransfer* transfer = m_workspace.transfer();
    bool complete = false;
    // Cut below, before complete goes out of scope.
    const QMetaObject::Connection c =
        QObject::connect(transfer, &SectionTransfer::documentModified, transfer,
                         [&complete] { complete = true; }); // clazy:exclude=lambda-in-connect
    const int errors = m_messages->errorCount();
    transfer->receiveAll(false);
    waitFor([transfer] { return !transfer->isRunning(); });
    QObject::disconnect(c);
    if (interrupted())
        reportInterrupted();
    return complete && !interrupted() && m_messages->errorCount() == errors &&
           m_workspace.link()->isOnline();
}

std::unique_ptr<SchemaDocument> DriveSession::readDrive() {
    SectionTransfer* transfer = m_workspace.transfer();
    // What the drive is not asked for keeps the schema's value, as in the window.
    auto scratch = std::make_unique<SchemaDocument>();
    if (!scratch->copyFrom(m_workspace.document()))
        return nullptr;
    bool complete = false;
    // Cut below, before complete goes out of scope.
    const QMetaObject::Connection c = QObject::connect(
        transfer, &SectionTransfer::scratchReadFinished, transfer,
        [&complete](bool whole) { complete = whole; }); // clazy:exclude=lambda-in-connect
    transfer->receiveAllInto(scratch.get());
    waitFor([transfer] { return !transfer->isRunning(); });
    QObject::disconnect(c);
    if (interrupted())
        reportInterrupted();
    if (!complete || interrupted() || !m_workspace.link()->isOnline())
        return nullptr;
    return scratch;
}

bool DriveSession::transmitAll(AccessLevel level) {
    DriveLink* link = m_workspace.link();
    link->setAccessLevel(level);
    // The window's own rule for the command, from the same facts.
    if (!m_workspace.commandState()->enabled().transmitAll) {
        report(levelTooLowText());
        return false;
    }
    // Whether the drive runs decides what may be written: the status line first, as the window
    // reads it at Connect.
    // A signal while the status line was read: nothing has been written yet, nor will be.
    if (!readStatusLine() || interrupted()) {
        if (interrupted())
            reportInterrupted();
        report(QStringLiteral("В ПЧ ничего не записано."));
        return false;
    }
    SectionTransfer* transfer = m_workspace.transfer();
    const int errors = m_messages->errorCount();
    transfer->transmitAll(false);
    waitFor([transfer] { return !transfer->isRunning(); });
    m_refused = transfer->refusedValues();
    const bool whole = transfer->sectionEndedIn().isEmpty() && !transfer->isRunning();
    if (whole && !interrupted() && m_messages->errorCount() == errors && link->isOnline())
        return true;
    if (interrupted())
        reportInterrupted();
    reportTransmitEnd();
    return false;
}

QStringList DriveSession::refusedValues() const {
    return m_refused;
}

void DriveSession::reportTransmitEnd() {
    const SectionTransfer* transfer = m_workspace.transfer();
    const QStringList written = transfer->sectionsWritten();
    const QString endedIn = transfer->sectionEndedIn();
    QStringList notWritten;
    for (const QString& section : SectionTransfer::transmitSectionNames(m_workspace.schemaType())) {
        if (written.contains(section))
            continue;
        notWritten << (section == endedIn && transfer->endedInPartlyWritten()
                           ? QStringLiteral("%1 (частично)").arg(section)
                           : section);
    }
    if (!endedIn.isEmpty() && !transfer->lastSent().isEmpty()) {
        report(QStringLiteral("Запись остановлена в разделе \"%1\" на \"%2\".")
                   .arg(endedIn, transfer->lastSent()));
    }
    report(written.isEmpty() ? QStringLiteral("Записанных разделов нет.")
                             : QStringLiteral("Записаны разделы: ") +
                                   written.join(QStringLiteral(", ")) + QLatin1Char('.'));
    if (!notWritten.isEmpty())
        report(QStringLiteral("Не записаны разделы: ") + notWritten.join(QStringLiteral(", ")) +
               QLatin1Char('.'));
}

bool DriveSession::readStatusLine() {
    DriveLink* link = m_workspace.link();
    StatusLine status(link->engine());
    bool read = false;
    QEventLoop loop;
    QObject::connect(&status, &StatusLine::lookChanged, &loop, [&] {
        read = status.isCurrent();
        loop.quit();
    });
    QObject::connect(link, &DriveLink::stateChanged, &loop, [link, &loop] {
        if (!link->isOnline())
            loop.quit();
    });
    if (ConsoleInterrupt* console = ConsoleInterrupt::current())
        QObject::connect(console, &ConsoleInterrupt::interrupted, &loop, &QEventLoop::quit);
    if (interrupted())
        return false;
    if (!status.read()) {
        report(QStringLiteral("Строка состояния ПЧ не прочитана."));
        return false;
    }
    // Every accepted read reports; the guard only keeps a broken line from holding the command.
    QTimer::singleShot(link->settings().timeout * 11 + 2000, &loop, &QEventLoop::quit);
    loop.exec();
    if (interrupted())
        return false;
    if (!read && m_messages->errorCount() == 0)
        report(QStringLiteral("Строка состояния ПЧ не прочитана."));
    return read;
}
