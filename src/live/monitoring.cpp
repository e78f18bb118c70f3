#include "monitoring.h"

#include "core/schema_document.h"
#include "link/request_engine.h"
#include "link/request_numbers.h"
#include "live/monitor_decode.h"
#include "live/status_line.h"
#include "modbus/modbus_master.h"
#include "params/schema_editor.h"

Monitoring::Monitoring(RequestEngine* engine, SchemaEditor* editor, StatusLine* statusLine,
                       QObject* parent)
    : QObject(parent), m_engine(engine), m_editor(editor), m_statusLine(statusLine) {
    m_engine->setResultHandler(Request::Monitoring, [this](int) { decode(); });
    m_engine->setPollRetry(Request::Monitoring, [this] { issue(); });
    // A failure that dropped the busy marks ended the polling: the command shows Start again.
    connect(m_engine, &RequestEngine::activityDropped, this, [this] {
        if (m_running)
            stop();
    });
    // The values shown stay as they were, grey, until a pass succeeds again; the
    // oscilloscope's poll refreshes its variable's row, so its failure counts too.
    connect(m_engine, &RequestEngine::resultFailed, this, [this](int request) {
        if (request == Request::Monitoring || request == Request::Oscilloscope)
            setValuesLive(false);
    });
}

void Monitoring::setValuesLive(bool live) {
    if (m_editor)
        m_editor->setMonitorValuesLive(live);
}

Monitoring::~Monitoring() {
    // The engine may outlive this object: its results must not reach back into it.
    if (m_engine) {
        m_engine->setResultHandler(Request::Monitoring, [](int) {});
        m_engine->setPollRetry(Request::Monitoring, [] {});
    }
}

bool Monitoring::transferBusy() const {
    const BusySet& busy = m_engine->busy();
    return busy.has(BusyMark::BulkWrite) || busy.has(BusyMark::SectionRead) ||
           busy.has(BusyMark::WritePending) || busy.has(BusyMark::ReadPending) ||
           busy.has(BusyMark::OscilloscopeActive);
}

void Monitoring::start() {
    const BusySet& busy = m_engine->busy();
    if (busy.has(BusyMark::BulkWrite) || busy.has(BusyMark::SectionRead) ||
        busy.has(BusyMark::OscilloscopeActive))
        return;
    m_running = true;
    m_engine->busy().set(BusyMark::Monitoring);
    emit runningChanged(true);
    issue();
}

void Monitoring::stop() {
    m_engine->busy().clear(BusyMark::Monitoring);
    const bool was = m_running;
    m_running = false;
    if (was)
        emit runningChanged(false);
    setValuesLive(false);
    if (m_lampsOff)
        m_lampsOff();
    m_statusLine->setBackground(true);
}

void Monitoring::issue() {
    ModbusMaster* master = m_engine->master();
    if (transferBusy() || (m_pageShown && !m_pageShown())) {
        master->stopPolling(Request::Monitoring);
        setValuesLive(false);
        return;
    }
    // A map without the block's names polls the block defined before.
    MonitorDecode::block(*m_engine->registerMap(), master->protocolMode() == 1, &m_start, &m_count);
    const bool accepted = m_count > 0 &&
                          master->defineRegisterRead(Request::Monitoring, m_engine->slave(),
                                                     m_start, m_count, m_engine->refreshPeriod()) &&
                          master->startPolling(Request::Monitoring);
    m_engine->setTxRefused(!accepted);
    emit m_engine->txPulse();
}

void Monitoring::pageChanged() {
    if (m_running && m_pageShown && m_pageShown() &&
        !m_engine->master()->isPolling(Request::Monitoring))
        issue();
}

void Monitoring::decode() {
    ModbusMaster* master = m_engine->master();
    if (transferBusy()) {
        master->stopPolling(Request::Monitoring);
        setValuesLive(false);
        return;
    }
    QVector<int> registers(m_count);
    for (int i = 0; i < m_count; ++i)
        registers[i] = master->registerBuffer(Request::Monitoring, i);
    SchemaDocument* doc = m_engine->document();
    const QStringList stale = MonitorDecode::store(
        *m_engine->registerMap(), *doc, m_engine->schemaType(), doc->powerSize(), registers);
    m_statusLine->read();
    if (m_editor && (!m_pageShown || m_pageShown())) {
        m_editor->refreshMonitorValues();
        // The last pass after a stop still shows the drive's values, but none follows it.
        setValuesLive(m_running);
        // A value this pass could not show keeps its old text, marked as such.
        for (const QString& name : stale)
            m_editor->setMonitorValueLive(name, false);
    }
    if (!m_running)
        master->stopPolling(Request::Monitoring);
    emit decoded();
}
