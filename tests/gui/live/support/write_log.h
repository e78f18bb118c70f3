#pragma once

#include <QObject>
#include <QVector>

class ModbusMaster;

// The write requests a master put on the line (RTU or ASCII), decoded: what the drive was sent,
// in order, with the time each went out.
class WriteLog : public QObject {
    Q_OBJECT
public:
    struct Write {
        int function = 0;
        int address = 0;
        QVector<quint16> words; // registers, or the coil values (0/1)
        qint64 ms = 0;          // wall-clock time the frame went out
    };

    explicit WriteLog(ModbusMaster* master);

    QVector<Write> writes;
    // Register writes starting at this address.
    QVector<Write> registerWritesAt(int address) const;
    // Coil writes of this address.
    QVector<Write> coilWritesAt(int address) const;
    // Every request that went out (reads included).
    int framesOut = 0;
};
