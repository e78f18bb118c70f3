#pragma once

#include "modbus/traffic_log.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QVector>

// The frames of a TrafficLog as table rows: time, direction, slave, function, address and
// count, error, the frame in hexadecimal. It copies what it shows and takes new frames only
// when asked (update), so a paused view stays still while the log goes on recording.
class TrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Direction, Slave, Function, AddressCount, Error, Frame, ColumnCount };

    explicit TrafficModel(QObject* parent = nullptr);

    // The log to show (not owned; nullptr shows nothing), from its oldest frame.
    void setLog(TrafficLog* log);
    TrafficLog* log() const { return m_log; }
    // Takes the frames recorded since the last update; rows the log has let go leave the
    // front, so the model never holds more than the log's ring.
    void update();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static QStringList rowTexts(const TrafficEntry& entry);

private:
    void reload();

    QPointer<TrafficLog> m_log;
    QVector<QStringList> m_rows;
    quint64 m_seen = 0; // the log's recorded() at the last update
};
