#include "scope/osc_drive_request.h"

#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/request_engine.h"
#include "link/request_numbers.h"
#include "modbus/modbus_master.h"
#include "params/schema_editor.h"
#include "scope/osc_sample_decode.h"

#include <cmath>

OscDriveRequest::OscDriveRequest(RequestEngine* engine, const RegisterMap* map,
                                 SchemaDocument* document, SchemaEditor* editor)
    : m_engine(engine), m_map(map), m_doc(document), m_editor(editor) {
    if (!m_engine)
        return;
    m_engine->setResultHandler(Request::Oscilloscope, [this](int) { decodeResult(); });
    m_engine->setPollRetry(Request::Oscilloscope, [this] { activate(); });
}

OscDriveRequest::~OscDriveRequest() {
    if (!m_engine)
        return;
    m_engine->master()->stopPolling(Request::Oscilloscope);
    // A cycle already on the line still reports; with no window left it only stops polling.
    RequestEngine* engine = m_engine;
    m_engine->setResultHandler(Request::Oscilloscope, [engine](int) {
        engine->master()->stopPolling(Request::Oscilloscope);
    });
    m_engine->setPollRetry(Request::Oscilloscope, [] {});
}

void OscDriveRequest::setCapture(const QString& name, double deltaT, bool running) {
    m_name = name;
    m_deltaT = deltaT;
    m_running = running;
}

bool OscDriveRequest::linkBusy(const RequestEngine& engine) {
    BusyMarks others = engine.busy().marks();
    others &= ~BusyMarks(BusyMark::Monitoring);
    others &= ~BusyMarks(BusyMark::OscilloscopeActive);
    return others != BusyMarks();
}

void OscDriveRequest::activate() {
    if (!m_engine)
        return;
    ModbusMaster* master = m_engine->master();
    if (linkBusy(*m_engine)) {
        master->stopPolling(Request::Oscilloscope);
        return;
    }
    if (!m_running)
        return;
    const RegisterRow* row = m_map ? m_map->findRow(m_name) : nullptr;
    if (!row)
        return; // Start refuses such a variable; nothing to ask the drive for
    const qint64 period = std::llround(m_deltaT * 1000.0);
    master->defineRegisterRead(Request::Oscilloscope, m_engine->slave(), row->addr,
                               OscSampleDecode::registerCount(*row), period);
    master->startPolling(Request::Oscilloscope);
}

void OscDriveRequest::stop() {
    if (m_engine)
        m_engine->master()->stopPolling(Request::Oscilloscope);
    // Its variable's monitor row is no longer refreshed.
    if (m_editor)
        m_editor->setMonitorValuesLive(false);
}

void OscDriveRequest::decodeResult() {
    if (!m_engine)
        return;
    ModbusMaster* master = m_engine->master();
    if (!m_running) {
        master->stopPolling(Request::Oscilloscope);
        return;
    }
    if (linkBusy(*m_engine))
        master->stopPolling(Request::Oscilloscope);
    const int position = m_map ? m_map->find(m_name) : -1;
    if (position < 0)
        return;
    const double value =
        OscSampleDecode::decode(*m_map, position, master->registerBuffer(Request::Oscilloscope, 0),
                                master->registerBuffer(Request::Oscilloscope, 1));
    if (!m_doc || !m_doc->contains(m_name))
        return;
    m_doc->setNumber(m_name, value);
    // The row shows it and the oscilloscope takes it as a sample, changed or not.
    if (m_editor)
        m_editor->takeMonitorValue(m_name);
}
