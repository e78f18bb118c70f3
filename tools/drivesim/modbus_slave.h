#pragma once

#include "drive_model.h"

#include <QByteArray>
#include <QMap>
#include <QVector>

// The drive's side of the line: assembles requests from the bytes that arrive (RTU by length
// or silence, ASCII from ':' to CR LF), answers those addressed to it, ignores what a drive
// would ignore (a broken check sum, another slave's request) and applies the injected faults.
class ModbusSlave {
public:
    // How an answer is spoiled on purpose.
    enum class Spoil { None, Silent, Corrupt, Truncate, WrongSlave, Garbage };

    struct Faults {
        Spoil spoil = Spoil::None;
        int spoilCount = 0; // requests still to spoil; < 0: until cleared
        int delayMs = 0;
        int delayCount = 0;        // < 0: until cleared
        QMap<int, int> exceptions; // address -> exception code for any request touching it
        // Answers handed over in pieces of burstBytes, burstMs apart, as a USB-serial adapter
        // delivers them; 0 bytes: in one piece.
        int burstBytes = 0;
        int burstMs = 0;
    };

    struct Reply {
        QByteArray frame;
        int requestBytes = 0; // size of the request frame it answers
        int extraDelayMs = 0;
    };

    struct Stats {
        int requests = 0; // frames addressed to us
        int answered = 0;
        int ignored = 0; // broken frames, other slaves, spoiled silently
        int broadcast = 0;
    };

    ModbusSlave(DriveModel* model, int protocol, quint8 address);

    // Adds received bytes; the answers of the requests they completed.
    QVector<Reply> feed(const QByteArray& bytes);
    // RTU: 3.5 characters of silence end whatever frame is under way.
    QVector<Reply> endOfFrame();
    bool hasPartialFrame() const { return !m_buffer.isEmpty(); }

    Faults& faults() { return m_faults; }
    const Stats& stats() const { return m_stats; }
    int protocol() const { return m_protocol; }
    quint8 address() const { return m_address; }

private:
    void handleFrame(const QByteArray& frame, QVector<Reply>* out);
    // The drive's answer PDU to a request PDU: an exception for a malformed request or one that
    // touches an address with an injected exception, else what the model makes of it.
    QByteArray answerFor(const QByteArray& pdu);
    void feedRtu(const QByteArray& bytes, QVector<Reply>* out);
    void feedAscii(const QByteArray& bytes, QVector<Reply>* out);
    QByteArray frameFor(const QByteArray& pdu, quint8 slave) const;
    bool takeSpoil(Spoil* spoil);

    DriveModel* m_model;
    int m_protocol;
    quint8 m_address;
    QByteArray m_buffer;
    bool m_inAsciiFrame = false;
    Faults m_faults;
    Stats m_stats;
};
