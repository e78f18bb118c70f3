#include "modbus/frame_summary.h"

#include "modbus/ascii_frame.h"
#include "modbus/modbus_pdu.h"
#include "modbus/rtu_frame.h"

namespace {

constexpr quint8 ExceptionBit = 0x80;

int word(const QByteArray& pdu, int at) {
    return (quint8(pdu[at]) << 8) | quint8(pdu[at + 1]);
}

bool isAscii(const QByteArray& frame) {
    return frame.startsWith(':') && frame.endsWith("\r\n");
}

// The fields after the function code, by function and direction.
void readFields(const QByteArray& pdu, bool outgoing, FrameSummary* s) {
    const int size = int(pdu.size());
    switch (s->function) {
    case ModbusPdu::ReadCoils:
    case ModbusPdu::ReadHoldingRegisters:
        if (outgoing && size >= 5) {
            s->address = word(pdu, 1);
            s->count = word(pdu, 3);
        } else if (!outgoing && size >= 2) {
            s->byteCount = quint8(pdu[1]);
        }
        break;
    case ModbusPdu::WriteSingleCoil:
    case ModbusPdu::WriteSingleRegister:
        if (size >= 5) {
            s->address = word(pdu, 1);
            s->count = 1;
            s->value = word(pdu, 3);
        }
        break;
    case ModbusPdu::WriteMultipleCoils:
    case ModbusPdu::WriteMultipleRegisters:
        if (size >= 5) {
            s->address = word(pdu, 1);
            s->count = word(pdu, 3);
        }
        break;
    default:
        break;
    }
}

} // namespace

QString FrameSummary::hex(const QByteArray& frame) {
    if (isAscii(frame))
        return QString::fromLatin1(frame.chopped(2));
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

namespace FrameSummaries {

FrameSummary summarize(const QByteArray& frame, bool outgoing) {
    FrameSummary s;
    quint8 slave = 0;
    QByteArray pdu;
    bool haveSlave = false;
    if (isAscii(frame)) {
        s.valid = AsciiFrame::decode(frame, &slave, &pdu);
        haveSlave = s.valid;
        if (!s.valid) {
            // A damaged frame still shows what its digits say (the last pair is the LRC).
            const QByteArray bytes = QByteArray::fromHex(frame.mid(1, frame.size() - 3));
            if (!bytes.isEmpty()) {
                haveSlave = true;
                slave = quint8(bytes[0]);
                pdu = bytes.mid(1, bytes.size() - 2);
            }
        }
    } else {
        s.valid = RtuFrame::decode(frame, &slave, &pdu);
        haveSlave = s.valid;
        if (!s.valid && !frame.isEmpty()) {
            haveSlave = true;
            slave = quint8(frame[0]);
            // Without a good CRC the last two bytes may as well be data cut short.
            pdu = frame.mid(1, frame.size() >= RtuFrame::MinSize ? frame.size() - 3 : -1);
        }
    }
    if (!haveSlave)
        return s;
    s.slave = slave;
    if (pdu.isEmpty())
        return s;
    const quint8 code = quint8(pdu[0]);
    s.function = code & ~ExceptionBit;
    if (code & ExceptionBit) {
        s.exception = true;
        if (pdu.size() >= 2)
            s.exceptionCode = quint8(pdu[1]);
        return s;
    }
    readFields(pdu, outgoing, &s);
    return s;
}

} // namespace FrameSummaries
