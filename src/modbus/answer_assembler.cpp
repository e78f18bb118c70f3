#include "answer_assembler.h"

#include "ascii_frame.h"
#include "mbap_frame.h"
#include "rtu_frame.h"
#include "serial_line.h"

void AnswerAssembler::reset(int protocol, quint8 slave, const ModbusPdu::Request& request,
                            quint16 transaction) {
    if (protocol != m_protocol)
        m_stream.clear();
    m_protocol = protocol;
    m_slave = slave;
    m_request = request;
    m_transaction = transaction;
    m_frame.clear();
    m_rest.clear();
    m_received = 0;
    m_inFrame = false;
    m_complete = false;
    m_broken = false;
}

bool AnswerAssembler::feed(const QByteArray& bytes) {
    if (bytes.isEmpty() || m_complete)
        return m_complete;
    if (m_protocol == SerialLine::Tcp)
        return feedTcp(bytes);
    m_received += bytes.size();
    return m_protocol == SerialLine::Ascii ? feedAscii(bytes) : feedRtu(bytes);
}

void AnswerAssembler::keepStale(const QByteArray& bytes) {
    if (m_protocol != SerialLine::Tcp)
        return;
    m_stream.append(bytes);
    // Whole frames of nobody's are of no use; keep only what may still be a frame's start.
    MbapFrame::Header header;
    while (MbapFrame::readHeader(m_stream, &header) && MbapFrame::isPlausible(header) &&
           m_stream.size() >= MbapFrame::frameSize(header))
        m_stream.remove(0, MbapFrame::frameSize(header));
    if (m_stream.size() >= MbapFrame::HeaderSize && !MbapFrame::isPlausible(header))
        m_stream.clear();
}

bool AnswerAssembler::feedTcp(const QByteArray& bytes) {
    m_stream.append(bytes);
    MbapFrame::Header header;
    while (MbapFrame::readHeader(m_stream, &header)) {
        if (!MbapFrame::isPlausible(header)) {
            // No frame boundary can be found in what follows: the answer is lost.
            m_frame = m_stream.left(MbapFrame::MaxSize);
            m_stream.clear();
            m_received = m_frame.size();
            m_broken = true;
            m_complete = true;
            return true;
        }
        const int size = MbapFrame::frameSize(header);
        if (m_stream.size() < size)
            break;
        const QByteArray frame = m_stream.left(size);
        m_stream.remove(0, size);
        if (header.transaction != m_transaction)
            continue; // the late answer of an earlier request
        m_frame = frame;
        m_received = m_frame.size();
        m_complete = true;
        return true;
    }
    // What is left is the start of a frame, perhaps a stale one.
    m_received = m_stream.size();
    return false;
}

int AnswerAssembler::expectedRtuSize() const {
    if (m_frame.size() < 2)
        return 0;
    const quint8 function = static_cast<quint8>(m_frame.at(1));
    if (function == (m_request.function | 0x80))
        return 5;
    if (function != m_request.function)
        return -1; // not ours: its end can only be found by silence
    if (function == ModbusPdu::ReadCoils || function == ModbusPdu::ReadHoldingRegisters) {
        // The byte count tells, so an answer of the wrong size ends as soon as it is in.
        if (m_frame.size() < 3)
            return 0;
        return 5 + static_cast<quint8>(m_frame.at(2));
    }
    return 3 + ModbusPdu::answerLength(m_request);
}

bool AnswerAssembler::lengthKnown() const {
    if (m_protocol != SerialLine::Rtu)
        return true;
    return !m_broken && expectedRtuSize() >= 0;
}

int AnswerAssembler::longestFrame(int protocol) {
    if (protocol == SerialLine::Tcp)
        return MbapFrame::MaxSize;
    return protocol == SerialLine::Ascii ? AsciiFrame::MaxSize : RtuFrame::MaxSize;
}

bool AnswerAssembler::feedRtu(const QByteArray& bytes) {
    if (m_frame.size() + bytes.size() > RtuFrame::MaxSize) {
        // Longer than any frame: keep only what fits and let silence end it.
        m_broken = true;
        m_frame.append(bytes.left(RtuFrame::MaxSize - m_frame.size()));
        return false;
    }
    m_frame.append(bytes);
    const int expected = expectedRtuSize();
    if (expected > 0 && m_frame.size() >= expected)
        m_complete = true;
    return m_complete;
}

bool AnswerAssembler::feedAscii(const QByteArray& bytes) {
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == ':') {
            // A colon always starts a new frame; whatever came before was noise.
            m_frame = QByteArray(1, ':');
            m_inFrame = true;
            m_broken = false;
            continue;
        }
        if (!m_inFrame)
            continue;
        if (m_frame.size() >= AsciiFrame::MaxSize) {
            m_broken = true;
            continue;
        }
        m_frame.append(c);
        if (c == '\n' && m_frame.size() >= 2 && m_frame.at(m_frame.size() - 2) == '\r') {
            m_rest = bytes.mid(i + 1);
            m_complete = true;
            return true;
        }
    }
    return false;
}

QByteArray AnswerAssembler::takeForeign() {
    if (m_protocol == SerialLine::Tcp || m_broken || m_frame.isEmpty())
        return {};
    QByteArray frame = m_frame;
    QByteArray rest;
    if (m_protocol == SerialLine::Rtu) {
        // Of a known length once complete; otherwise it has ended on silence, all of it.
        const int expected = expectedRtuSize();
        if (m_complete && expected > 0) {
            frame = m_frame.left(expected);
            rest = m_frame.mid(expected);
        } else if (m_complete || expected > 0) {
            return {};
        }
    } else {
        if (!m_complete)
            return {};
        rest = m_rest;
    }
    quint8 slave = 0;
    QByteArray pdu;
    const bool intact = m_protocol == SerialLine::Ascii ? AsciiFrame::decode(frame, &slave, &pdu)
                                                        : RtuFrame::decode(frame, &slave, &pdu);
    if (!intact || slave == m_slave)
        return {};
    m_frame.clear();
    m_rest.clear();
    m_received = 0;
    m_inFrame = false;
    m_complete = false;
    feed(rest);
    return frame;
}

ModbusPdu::Answer AnswerAssembler::result() const {
    ModbusPdu::Answer corrupted;
    if (m_broken || m_frame.isEmpty())
        return corrupted;
    quint8 slave = 0;
    QByteArray pdu;
    if (m_protocol == SerialLine::Tcp) {
        MbapFrame::Header header;
        MbapFrame::readHeader(m_frame, &header);
        if (header.unit != m_slave)
            return corrupted;
        return ModbusPdu::decodeAnswer(m_request, m_frame.mid(MbapFrame::HeaderSize));
    }
    const bool intact = m_protocol == SerialLine::Ascii ? AsciiFrame::decode(m_frame, &slave, &pdu)
                                                        : RtuFrame::decode(m_frame, &slave, &pdu);
    if (!intact || slave != m_slave)
        return corrupted;
    return ModbusPdu::decodeAnswer(m_request, pdu);
}
