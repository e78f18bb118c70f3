#include "cyclogram.h"

#include "core/message_sink.h"
#include "core/program_folder.h"
#include "core/schema_document.h"
#include "link/drive_link.h"
#include "link/request_engine.h"
#include "link/section_transfer.h"

#include <algorithm>

namespace {
const QString referenceName = QStringLiteral("Step0Nr");
}

Cyclogram::Cyclogram(RequestEngine* engine, SchemaDocument* document, QObject* parent)
    : QObject(parent), m_engine(engine), m_doc(document),
      m_path(ProgramFolder::sysFile(QStringLiteral("cyclogram.cgm"))) {
    m_timer.setSingleShot(true);
    // Steps are tens of milliseconds apart; a coarse timer would drift by a few percent.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Cyclogram::tick);
}

Cyclogram::~Cyclogram() = default;

void Cyclogram::stopWith(DriveLink* link, SectionTransfer* transfer) {
    if (link)
        connect(link, &DriveLink::aboutToDisconnect, this, &Cyclogram::stop);
    if (transfer)
        connect(transfer, &SectionTransfer::bulkCommandStarted, this, &Cyclogram::stop);
}

bool Cyclogram::start() {
    if (isRunning())
        return true;
    if (m_pauseMonitor)
        m_pauseMonitor();
    QString error;
    CyclogramTable table;
    std::optional<CyclogramFile::SpeedLimits> limits;
    if (m_limits) {
        limits = m_limits();
        if (limits) {
            // The file speaks "об/мин", the limits rad/s.
            limits->minimum *= RpmPerRadS;
            limits->maximum *= RpmPerRadS;
        }
    }
    if (!CyclogramFile::read(m_path, &table, &error, limits ? &*limits : nullptr)) {
        messages().error(error);
        // The reference goes to 0 as at any end, and monitoring comes back.
        halt();
        return false;
    }
    m_table = std::move(table);
    m_step = 1;
    emit runningChanged(true);
    m_clock.start();
    m_dueMs = FirstStepDelayMs;
    m_timer.start(FirstStepDelayMs);
    return true;
}

void Cyclogram::tick() {
    if (!isRunning())
        return;
    m_engine->busy().set(BusyMark::CyclogramStep);
    m_timer.stop();
    // The file was checked when read: the step is always a row of the table.
    const QVector<double>& row = m_table.rows.at(m_step - 1);
    // The row and its time are known before the panel is told of its reference.
    m_playing = m_step;
    m_step = int(row.at(3));
    m_dueMs += int(row.at(2));
    m_doc->setNumber(referenceName, row.at(1) / RpmPerRadS);
    emit referenceStored();
    if (m_step == 0) {
        // The last row's reference is not sent: the profile ends with 0.
        halt();
        emit runningChanged(false);
        return;
    }
    // A step the link would not send has no answer to clear its mark.
    if (!m_engine->writeParameter(referenceName, RequestEngine::WriteOrder::Latest)) {
        m_engine->busy().clear(BusyMark::CyclogramStep);
        if (m_engine->lastRefusal() == RequestEngine::Refusal::Unfit) {
            // The engine said why; a profile the drive cannot take is not played on.
            stop();
            return;
        }
    }
    m_timer.start(int(std::max<qint64>(0, m_dueMs - m_clock.elapsed())));
}

int Cyclogram::rowTimeLeftMs() const {
    if (m_playing == 0)
        return 0;
    return int(std::max<qint64>(0, m_dueMs - m_clock.elapsed()));
}

void Cyclogram::stop() {
    if (!isRunning()) {
        // The drive may run on a reference given by hand: the link must not close on it.
        if (owesZero())
            sendZero();
        return;
    }
    halt();
    emit runningChanged(false);
}

bool Cyclogram::owesZero() const {
    return isRunning() || m_referenceGiven || m_engine->driveState().referenceEnabled();
}

void Cyclogram::halt() {
    if (m_resumeMonitor)
        m_resumeMonitor();
    m_engine->busy().clear(BusyMark::CyclogramStep);
    m_timer.stop();
    m_step = 0;
    m_playing = 0;
    sendZero();
}

void Cyclogram::sendZero() {
    m_referenceGiven = false;
    m_doc->setNumber(referenceName, 0.0);
    emit referenceStored();
    // Ahead of whatever waits for the line, and instead of a step that has not gone out.
    m_engine->writeParameter(referenceName, RequestEngine::WriteOrder::First);
}
