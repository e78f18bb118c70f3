#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class ModbusMaster;

// Every frame a master puts on the line, RTU or ASCII, decoded from the bytes themselves:
// slave, function, start address, count and, for a write, the values it carries. A test takes
// a mark, lets the program act, and asks what was sent since, writes apart from reads.
class FrameAudit : public QObject {
    Q_OBJECT
public:
    struct Frame {
        qint64 ms = 0;    // wall-clock time the frame went out
        QByteArray bytes; // as sent
        bool ascii = false;
        bool valid = false; // framing and check sum hold, the request is complete
        int slave = -1;
        int function = -1;
        int address = -1;
        int count = -1;
        // Registers of a register write, coil bits (0 or 1, one per coil) of a coil write.
        QVector<quint16> values;

        // Functions 5, 6, 15 and 16.
        bool isWrite() const;
        bool isCoilWrite() const { return function == 5 || function == 15; }
        bool isRegisterWrite() const { return function == 6 || function == 16; }
        bool isRead() const { return function == 1 || function == 3; }
        // Does this frame write (or read) the register or coil at that address?
        bool covers(int address) const;
        // One line for a failure message, e.g. "fn 16 @9061 x2 = 0001 2000 (slave 1, RTU)".
        QString describe() const;
    };

    // Counts frames from now on; the master may be replaced by another one later (attach).
    explicit FrameAudit(ModbusMaster* master = nullptr, QObject* parent = nullptr);
    void attach(ModbusMaster* master);

    // Decodes one outgoing frame; what does not decode is kept with valid false.
    static Frame decode(const QByteArray& bytes, qint64 ms = 0);

    // A position in the record: everything sent after it is "since" the mark.
    using Mark = int;
    Mark mark() const { return Mark(m_frames.size()); }
    const QVector<Frame>& frames() const { return m_frames; }
    QVector<Frame> since(Mark mark) const;
    QVector<Frame> writesSince(Mark mark) const;
    int writeCountSince(Mark mark) const { return int(writesSince(mark).size()); }

    // The frames one per line, for a failure message.
    static QString describe(const QVector<Frame>& frames);

private:
    QPointer<ModbusMaster> m_master;
    QMetaObject::Connection m_connection;
    QVector<Frame> m_frames;
};
