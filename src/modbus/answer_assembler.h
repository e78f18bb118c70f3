#pragma once

#include "modbus_pdu.h"

#include <QByteArray>

// Collects the bytes of one answer as they arrive and tells when the answer is complete: in RTU
// by the length the request and the function byte call for (the caller ends a frame of unknown
// length on silence), in ASCII by CR LF, in Modbus TCP by the header's length. No timers here,
// so it can be driven by anything.
//
// Modbus TCP is a stream that outlives transactions: an answer that came too late for its own
// request is still on its way when the next one goes out. The stream is kept across reset() so
// that frames stay aligned, and frames of other transactions are dropped whole.
class AnswerAssembler {
public:
    void reset(int protocol, quint8 slave, const ModbusPdu::Request& request,
               quint16 transaction = 0);
    // A new connection: nothing of the old stream is left.
    void clearStream() { m_stream.clear(); }
    // Modbus TCP bytes that came while no transaction waited; they are sorted out by the next.
    void keepStale(const QByteArray& bytes);

    // Adds received bytes; true once a whole answer is in.
    bool feed(const QByteArray& bytes);
    // An overrun: the frame is void.
    void markBroken() { m_broken = true; }
    bool isBroken() const { return m_broken; }
    // Whether anything at all arrived since reset, noise included.
    bool receivedAnything() const { return m_received > 0; }
    bool isComplete() const { return m_complete; }
    // RTU: whether the bytes so far tell how long the frame will be (a frame that starts with
    // another function, or has overrun, can only end on silence). ASCII frames end on CR LF.
    bool lengthKnown() const;
    // The longest frame an answer can take on the wire.
    static int longestFrame(int protocol);

    // A whole, intact frame of another slave ends what has been gathered: a late answer of a
    // request to another drive on the line, or a neighbour's traffic; not an answer to this
    // request, which is still awaited. Takes it out (gathering starts again with what followed
    // it) and returns it; empty when what has been gathered is no such frame. RTU and ASCII.
    QByteArray takeForeign();
    // ASCII: what came in the same piece after the complete frame, taken out.
    QByteArray takeRest() {
        QByteArray rest;
        rest.swap(m_rest);
        return rest;
    }

    // The answer as far as it has been received: Corrupted unless a complete, intact frame from
    // the right slave answers the request.
    ModbusPdu::Answer result() const;
    const QByteArray& frame() const { return m_frame; }

private:
    bool feedRtu(const QByteArray& bytes);
    bool feedAscii(const QByteArray& bytes);
    bool feedTcp(const QByteArray& bytes);
    // The size the RTU frame will have; 0 while more bytes are needed to tell, -1 when it
    // cannot be told.
    int expectedRtuSize() const;

    int m_protocol = 0;
    quint8 m_slave = 0;
    ModbusPdu::Request m_request;
    quint16 m_transaction = 0;
    QByteArray m_frame;
    QByteArray m_stream; // Modbus TCP: received and not yet taken as a frame
    QByteArray m_rest;   // ASCII: what came in the same chunk after a complete frame
    qint64 m_received = 0;
    bool m_inFrame = false; // ASCII: ':' seen
    bool m_complete = false;
    bool m_broken = false;
};
