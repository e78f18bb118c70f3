#include "modbus_slave.h"

#include "modbus/ascii_frame.h"
#include "modbus/rtu_frame.h"
#include "modbus/serial_line.h"

ModbusSlave::ModbusSlave(DriveModel* model, int protocol, quint8 address)
    : m_model(model), m_protocol(protocol), m_address(address) {}

QVector<ModbusSlave::Reply> ModbusSlave::feed(const QByteArray& bytes) {
    QVector<Reply> out;
    if (m_protocol == SerialLine::Ascii)
        feedAscii(bytes, &out);
    else
        feedRtu(bytes, &out);
    return out;
}

QVector<ModbusSlave::Reply> ModbusSlave::endOfFrame() {
    QVector<Reply> out;
    if (m_protocol == SerialLine::Rtu && !m_buffer.isEmpty()) {
        const QByteArray frame = m_buffer;
        m_buffer.clear();
        handleFrame(frame, &out);
    }
    return out;
}

void ModbusSlave::feedRtu(const QByteArray& bytes, QVector<Reply>* out) {
    for (char c : bytes) {
        m_buffer.append(c);
        // A request of a known function ends at its own length; anything else at silence.
        const int pduLength = ModbusPdu::requestLength(m_buffer.mid(1));
        if (pduLength > 0 && m_buffer.size() == 1 + pduLength + 2) {
            const QByteArray frame = m_buffer;
            m_buffer.clear();
            handleFrame(frame, out);
        } else if (m_buffer.size() >= RtuFrame::MaxSize) {
            m_buffer.clear(); // longer than any frame: noise
            ++m_stats.ignored;
        }
    }
}

void ModbusSlave::feedAscii(const QByteArray& bytes, QVector<Reply>* out) {
    for (char c : bytes) {
        if (c == ':') {
            m_buffer = QByteArray(1, ':');
            m_inAsciiFrame = true;
            continue;
        }
        if (!m_inAsciiFrame)
            continue;
        if (m_buffer.size() >= AsciiFrame::MaxSize) {
            m_buffer.clear();
            m_inAsciiFrame = false;
            ++m_stats.ignored;
            continue;
        }
        m_buffer.append(c);
        if (c == '\n') {
            const QByteArray frame = m_buffer;
            m_buffer.clear();
            m_inAsciiFrame = false;
            handleFrame(frame, out);
        }
    }
}

QByteArray ModbusSlave::frameFor(const QByteArray& pdu, quint8 slave) const {
    return m_protocol == SerialLine::Ascii ? AsciiFrame::encode(slave, pdu)
                                           : RtuFrame::encode(slave, pdu);
}

bool ModbusSlave::takeSpoil(Spoil* spoil) {
    *spoil = m_faults.spoil;
    if (m_faults.spoil == Spoil::None)
        return false;
    if (m_faults.spoilCount > 0 && --m_faults.spoilCount == 0)
        m_faults.spoil = Spoil::None;
    return true;
}

QByteArray ModbusSlave::answerFor(const QByteArray& pdu) {
    ModbusPdu::Request request;
    const quint8 function = static_cast<quint8>(pdu.at(0));
    const int malformed = ModbusPdu::decodeRequest(pdu, &request);
    if (malformed)
        return ModbusPdu::encodeException(function, quint8(malformed));
    for (auto it = m_faults.exceptions.begin(); it != m_faults.exceptions.end(); ++it) {
        if (it.key() >= request.address && it.key() < int(request.address) + request.count)
            return ModbusPdu::encodeException(function, quint8(it.value()));
    }
    return m_model->execute(request);
}

void ModbusSlave::handleFrame(const QByteArray& frame, QVector<Reply>* out) {
    quint8 slave = 0;
    QByteArray pdu;
    const bool intact = m_protocol == SerialLine::Ascii ? AsciiFrame::decode(frame, &slave, &pdu)
                                                        : RtuFrame::decode(frame, &slave, &pdu);
    if (!intact || pdu.isEmpty() || (slave != m_address && slave != 0)) {
        ++m_stats.ignored;
        return;
    }
    ++m_stats.requests;
    Spoil spoil = Spoil::None;
    takeSpoil(&spoil);
    if (spoil == Spoil::Silent) {
        ++m_stats.ignored;
        return; // as if the request had been lost on the line
    }
    const QByteArray answer = answerFor(pdu);
    if (slave == 0) {
        ++m_stats.broadcast; // carried out, never answered
        return;
    }
    Reply reply;
    reply.requestBytes = int(frame.size());
    switch (spoil) {
    case Spoil::Corrupt:
        reply.frame = frameFor(answer, m_address);
        // Flip bits of the check: the last CRC byte in RTU, an LRC digit in ASCII.
        reply.frame[reply.frame.size() - (m_protocol == SerialLine::Ascii ? 3 : 1)] ^= 0x01;
        break;
    case Spoil::Truncate:
        reply.frame = frameFor(answer, m_address);
        reply.frame.chop(reply.frame.size() / 2);
        break;
    case Spoil::WrongSlave:
        reply.frame = frameFor(answer, quint8(m_address == 247 ? 1 : m_address + 1));
        break;
    case Spoil::Garbage:
        reply.frame = QByteArray::fromHex("5aa5ff00137f3c");
        if (m_protocol == SerialLine::Ascii)
            reply.frame = ":GARBAGE\r\n";
        break;
    default:
        reply.frame = frameFor(answer, m_address);
        break;
    }
    if (m_faults.delayCount != 0) {
        reply.extraDelayMs = m_faults.delayMs;
        if (m_faults.delayCount > 0)
            --m_faults.delayCount;
    }
    ++m_stats.answered;
    out->append(reply);
}
