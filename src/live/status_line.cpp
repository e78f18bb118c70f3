#include "status_line.h"

#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/request_engine.h"
#include "link/request_numbers.h"
#include "modbus/modbus_master.h"

StatusLine::StatusLine(RequestEngine* engine, QObject* parent)
    : QObject(parent), m_engine(engine), m_look(StatusDecode::initialLook()) {
    m_timer.setInterval(BackgroundPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &StatusLine::backgroundTick);
    m_engine->setResultHandler(Request::StatusLine, [this](int) { decode(); });
    // A command bit's result asks for the drive's answer to it.
    connect(m_engine, &RequestEngine::statusLineRequested, this, &StatusLine::read);
    connect(m_engine, &RequestEngine::resultFailed, this, [this](int request) {
        if (request == Request::StatusLine)
            setCurrent(false);
    });
}

void StatusLine::setCurrent(bool current) {
    if (m_current == current)
        return;
    m_current = current;
    emit lookChanged();
}

void StatusLine::lapse() {
    setBackground(false);
    setCurrent(false);
}

StatusLine::~StatusLine() {
    // The engine may outlive this object: its results must not reach back into it.
    if (m_engine)
        m_engine->setResultHandler(Request::StatusLine, [](int) {});
}

bool StatusLine::read() {
    const RegisterRow* row = m_engine->registerMap()->findRow(QStringLiteral("Status1"));
    if (!row)
        return false;
    ModbusMaster* master = m_engine->master();
    const bool accepted =
        master->defineRegisterRead(Request::StatusLine, m_engine->slave(), row->addr,
                                   StatusRegisterCount, m_engine->refreshPeriod()) &&
        master->sendOnce(Request::StatusLine);
    m_engine->setTxRefused(!accepted);
    emit m_engine->txPulse();
    return accepted;
}

void StatusLine::setBackground(bool on) {
    if (on)
        m_timer.start(BackgroundPeriodMs);
    else
        m_timer.stop();
}

void StatusLine::backgroundTick() {
    // Every other request, monitoring included, goes first; monitoring reads the status
    // line after each of its own results anyway.
    if (!m_engine->busy().isEmpty())
        return;
    if (m_engine->isOnline())
        read();
    else
        setBackground(false);
}

void StatusLine::decode() {
    std::array<int, StatusRegisterCount> registers{};
    for (int i = 0; i < StatusRegisterCount; ++i)
        registers[std::size_t(i)] =
            quint16(m_engine->master()->registerBuffer(Request::StatusLine, i));
    m_look = StatusDecode::decode(registers, m_engine->schemaType(), m_look);
    SchemaDocument* doc = m_engine->document();
    if (doc->contains(QStringLiteral("StatusString")))
        doc->setValue(QStringLiteral("StatusString"), m_look.statusText);
    // An answer asked for before a switch was clicked still holds the drive's old bit; the
    // click's own write is answered by a new status read.
    DriveState& state = m_engine->driveState();
    const ModbusMaster* master = m_engine->master();
    if (m_look.driveUnblocked && !master->isPending(Request::BlcOff))
        state.setDriveUnblocked(*m_look.driveUnblocked);
    if (m_look.referenceEnabled && !master->isPending(Request::Enable))
        state.setReferenceEnabled(*m_look.referenceEnabled);
    m_current = true;
    emit lookChanged();
}
