#pragma once

#include <QByteArray>
#include <QObject>
#include <QVector>

class ModbusMaster;

// One frame as it went out or came in.
struct TrafficEntry {
    qint64 msecsSinceEpoch = 0;
    bool outgoing = false;
    QByteArray frame;
    // Received bytes that belonged to no request (a late answer, a duplicate) and were dropped.
    bool dropped = false;
};

// The last frames of one master's line, kept for the exchange log in a ring of fixed size:
// the oldest frame makes room for the newest, so a link left running for days holds no more
// than the ring.
class TrafficLog : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultCapacity = 5000;

    explicit TrafficLog(int capacity = DefaultCapacity, QObject* parent = nullptr);

    // Records every frame the master sends and receives from now on.
    void attach(ModbusMaster* master);
    void append(bool outgoing, const QByteArray& frame, qint64 msecsSinceEpoch);
    void appendDropped(const QByteArray& bytes, qint64 msecsSinceEpoch);
    void clear();

    // Oldest first.
    QVector<TrafficEntry> entries() const;
    int size() const { return m_size; }
    int capacity() const { return int(m_ring.size()); }
    // Frames recorded since the log was made or cleared, including those the ring let go.
    quint64 recorded() const { return m_recorded; }
    // Bytes dropped as belonging to no request since the log was made or cleared.
    quint64 droppedBytes() const { return m_droppedBytes; }

signals:
    void appended();

private:
    QVector<TrafficEntry> m_ring;
    int m_first = 0;
    int m_size = 0;
    quint64 m_recorded = 0;
    quint64 m_droppedBytes = 0;

    void put(const TrafficEntry& entry);
};
