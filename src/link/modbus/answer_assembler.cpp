#include "answer_assembler.h"

#include "ascii_frame.h"
#include "rtu_frame.h"
#include "serial_line.h"

void AnswerAssembler::reset(int protocol, quint8 slave, const ModbusPdu::Request& request) {
    m_protocol = protocol;
    m_slave = slave;
    m_request = request;
    m_frame.clear();
    m_received = 0;
    m_inFrame = false;
    m_complete = false;
    m_broken = false;
}

bool AnswerAssembler::feed(const QByteArray& bytes) {
    if (bytes.isEmpty() || m_complete)
        return m_complete;
    m_received += bytes.size();
    return m_protocol == SerialLine::Ascii ? feedAscii(bytes) : feedRtu(bytes);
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
    if (m_protocol == SerialLine::Ascii)
        return true;
    return !m_broken && expectedRtuSize() >= 0;
}

int AnswerAssembler::longestFrame(int protocol) {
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
    for (char c : bytes) {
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
            m_complete = true;
            return true;
        }
    }
    return false;
}

ModbusPdu::Answer AnswerAssembler::result() const {
    ModbusPdu::Answer corrupted;
    if (m_broken || m_frame.isEmpty())
        return corrupted;
    quint8 slave = 0;
    QByteArray pdu;
    const bool intact = m_protocol == SerialLine::Ascii ? AsciiFrame::decode(m_frame, &slave, &pdu)
                                                        : RtuFrame::decode(m_frame, &slave, &pdu);
    if (!intact || slave != m_slave)
        return corrupted;
    return ModbusPdu::decodeAnswer(m_request, pdu);
}
