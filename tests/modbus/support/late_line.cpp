#include "late_line.h"

#include "fake_transport.h"

#include "modbus/ascii_frame.h"
#include "modbus/modbus_pdu.h"
#include "modbus/rtu_frame.h"
#include "modbus/serial_line.h"

#include <algorithm>

LateLine::LateLine(FakeTransport* transport, int protocol, Plan plan)
    : QObject(transport), m_transport(transport), m_protocol(protocol), m_plan(std::move(plan)) {
    m_clock.start();
    m_transport->setResponder([this](const QByteArray& request) { answer(request); });
}

void LateLine::answer(const QByteArray& frame) {
    quint8 slave = 0;
    QByteArray pdu;
    const bool intact = m_protocol == SerialLine::Ascii ? AsciiFrame::decode(frame, &slave, &pdu)
                                                        : RtuFrame::decode(frame, &slave, &pdu);
    ModbusPdu::Request request;
    if (!intact || ModbusPdu::decodeRequest(pdu, &request) != 0)
        return;
    QByteArray answerPdu;
    if (request.function == ModbusPdu::ReadHoldingRegisters) {
        QVector<quint16> words;
        for (int i = 0; i < request.count; ++i)
            words << valueAt(request.address + i);
        answerPdu = ModbusPdu::encodeReadRegistersAnswer(words);
    } else {
        answerPdu = pdu.left(5); // the echo of a write
    }
    const QByteArray answer = m_protocol == SerialLine::Ascii ? AsciiFrame::encode(slave, answerPdu)
                                                              : RtuFrame::encode(slave, answerPdu);
    const Fault fault = m_plan ? m_plan(m_requests) : Fault{};
    ++m_requests;
    const qint64 now = m_clock.elapsed();
    const qint64 due = std::max(now + 1, m_lastDueMs) + fault.delayMs;
    m_lastDueMs = due;
    m_transport->deliverLater(answer, int(due - now));
    if (fault.repeatAfterMs >= 0) {
        m_lastDueMs = due + fault.repeatAfterMs;
        m_transport->deliverLater(answer, int(m_lastDueMs - now));
    }
}
