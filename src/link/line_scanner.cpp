#include "line_scanner.h"

#include "link/drive_link.h"
#include "link/identification.h"
#include "link/request_numbers.h"
#include "modbus/modbus_master.h"

LineScanner::LineScanner(QObject* parent) : QObject(parent) {}

LineScanner::~LineScanner() {
    if (m_master)
        m_master->closePort();
}

bool LineScanner::start(const ConnectionSettings& line, const Range& range) {
    if (m_running)
        return false;
    m_range = range;
    m_found.clear();
    m_running = true;
    QString error;
    m_register = DriveProbe::identificationRegister(&error);
    if (m_register < 0) {
        finish(End::PortFailed, error);
        return true;
    }
    // A fresh master per scan: a line changed in between is taken as it is now.
    if (m_master) {
        m_master->disconnect(this);
        m_master->deleteLater();
    }
    m_master = new ModbusMaster(this);
    line.applyTo(m_master);
    m_master->setTimeout(range.timeoutMs);
    connect(m_master, &ModbusMaster::resultOk, this, &LineScanner::answered);
    connect(m_master, &ModbusMaster::resultError, this, &LineScanner::failed);
    connect(m_master, &ModbusMaster::portLost, this,
            [this](const QString& reason) { finish(End::PortFailed, reason); });
    if (!m_master->openPort()) {
        // The window's own words.
        finish(End::PortFailed, DriveLink::openFailureText(*m_master));
        return true;
    }
    m_address = range.from;
    m_attempt = 0;
    emit addressReached(m_address);
    ask();
    return true;
}

void LineScanner::abort() {
    if (m_running)
        finish(End::Aborted);
}

void LineScanner::ask() {
    ++m_attempt;
    if (!m_master->defineRegisterRead(Request::Identification, m_address, m_register,
                                      Identification::RegisterCount, 1000) ||
        !m_master->sendOnce(Request::Identification)) {
        finish(End::PortFailed, QStringLiteral("Не удалось установить соединение"));
        return;
    }
    m_sendId = m_master->lastSendId();
}

void LineScanner::answered(int handle) {
    if (!m_running || handle != Request::Identification || m_master->deliveringId() != m_sendId)
        return;
    QVector<int> registers;
    for (int i = 0; i < Identification::RegisterCount; ++i)
        registers << (m_master->registerBuffer(Request::Identification, i) & 0xFFFF);
    Found found;
    found.address = m_address;
    found.identity = DriveProbe::parse(Identification::text(registers));
    found.identity.answered = true;
    found.problem = DriveProbe::unknownReason(found.identity);
    m_found.append(found);
    emit driveFound(found);
    // A handler may have aborted the scan.
    if (m_running)
        next();
}

void LineScanner::failed(int handle, int /*error*/) {
    if (!m_running || handle != Request::Identification || m_master->deliveringId() != m_sendId)
        return;
    if (m_attempt < m_range.tries)
        ask();
    else
        next();
}

void LineScanner::next() {
    if (m_address >= m_range.to) {
        finish(End::Done);
        return;
    }
    ++m_address;
    m_attempt = 0;
    emit addressReached(m_address);
    if (m_running)
        ask();
}

void LineScanner::finish(End end, const QString& message) {
    m_running = false;
    if (m_master)
        m_master->closePort();
    emit finished(end, message);
}
