#include "modbus/traffic_log.h"

#include "modbus/modbus_master.h"

#include <QtGlobal>

TrafficLog::TrafficLog(int capacity, QObject* parent)
    : QObject(parent), m_ring(qMax(capacity, 1)) {}

void TrafficLog::attach(ModbusMaster* master) {
    connect(master, &ModbusMaster::frameTraffic, this, &TrafficLog::append);
    connect(master, &ModbusMaster::droppedTraffic, this, &TrafficLog::appendDropped);
}

void TrafficLog::append(bool outgoing, const QByteArray& frame, qint64 msecsSinceEpoch) {
    put(TrafficEntry{msecsSinceEpoch, outgoing, frame, false});
}

void TrafficLog::appendDropped(const QByteArray& bytes, qint64 msecsSinceEpoch) {
    m_droppedBytes += quint64(bytes.size());
    put(TrafficEntry{msecsSinceEpoch, false, bytes, true});
}

void TrafficLog::put(const TrafficEntry& entry) {
    const int capacity = int(m_ring.size());
    int at = 0;
    if (m_size < capacity) {
        at = (m_first + m_size) % capacity;
        ++m_size;
    } else {
        at = m_first;
        m_first = (m_first + 1) % capacity;
    }
    m_ring[at] = entry;
    ++m_recorded;
    emit appended();
}

void TrafficLog::clear() {
    m_ring.fill(TrafficEntry{});
    m_first = 0;
    m_size = 0;
    m_recorded = 0;
    m_droppedBytes = 0;
}

QVector<TrafficEntry> TrafficLog::entries() const {
    QVector<TrafficEntry> out;
    out.reserve(m_size);
    for (int i = 0; i < m_size; ++i)
        out.append(m_ring[(m_first + i) % m_ring.size()]);
    return out;
}
