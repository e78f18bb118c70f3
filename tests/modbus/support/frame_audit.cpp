#include "frame_audit.h"

#include "modbus/ascii_frame.h"
#include "modbus/modbus_master.h"
#include "modbus/rtu_frame.h"

namespace {

int word(const QByteArray& pdu, int at) {
    return (quint8(pdu.at(at)) << 8) | quint8(pdu.at(at + 1));
}

// The request fields after the function code, read byte by byte as the protocol lays them
// out (not through the library's own parser, which the audit is there to check).
bool readRequest(const QByteArray& pdu, FrameAudit::Frame* f) {
    const int size = int(pdu.size());
    if (size < 5)
        return false;
    f->address = word(pdu, 1);
    switch (f->function) {
    case 1:
    case 3:
        f->count = word(pdu, 3);
        return size == 5;
    case 5: {
        const int v = word(pdu, 3);
        f->count = 1;
        f->values = {quint16(v == 0xFF00 ? 1 : 0)};
        return size == 5 && (v == 0xFF00 || v == 0x0000);
    }
    case 6:
        f->count = 1;
        f->values = {quint16(word(pdu, 3))};
        return size == 5;
    case 15: {
        f->count = word(pdu, 3);
        if (size < 6)
            return false;
        const int bytes = quint8(pdu.at(5));
        if (bytes != (f->count + 7) / 8 || size != 6 + bytes)
            return false;
        for (int i = 0; i < f->count; ++i)
            f->values.append(quint16((quint8(pdu.at(6 + i / 8)) >> (i % 8)) & 1));
        return true;
    }
    case 16: {
        f->count = word(pdu, 3);
        if (size < 6)
            return false;
        const int bytes = quint8(pdu.at(5));
        if (bytes != 2 * f->count || size != 6 + bytes)
            return false;
        for (int i = 0; i < f->count; ++i)
            f->values.append(quint16(word(pdu, 6 + 2 * i)));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool FrameAudit::Frame::isWrite() const {
    return isCoilWrite() || isRegisterWrite();
}

bool FrameAudit::Frame::covers(int at) const {
    return address >= 0 && count > 0 && at >= address && at < address + count;
}

QString FrameAudit::Frame::describe() const {
    QString text = QStringLiteral("fn %1 @%2 x%3").arg(function).arg(address).arg(count);
    if (!values.isEmpty()) {
        text += QStringLiteral(" =");
        for (quint16 v : values) {
            text += isCoilWrite() ? QStringLiteral(" %1").arg(v)
                                  : QStringLiteral(" %1").arg(v, 4, 16, QLatin1Char('0'));
        }
    }
    text += QStringLiteral(" (slave %1, %2)")
                .arg(slave)
                .arg(ascii ? QLatin1String("ASCII") : QLatin1String("RTU"));
    if (!valid)
        text += QStringLiteral(" NOT A VALID REQUEST: ") +
                QString::fromLatin1(ascii ? bytes.trimmed() : bytes.toHex(' '));
    return text;
}

FrameAudit::FrameAudit(ModbusMaster* master, QObject* parent) : QObject(parent) {
    attach(master);
}

void FrameAudit::attach(ModbusMaster* master) {
    if (m_connection)
        disconnect(m_connection);
    m_master = master;
    if (!master)
        return;
    m_connection = connect(master, &ModbusMaster::frameTraffic, this,
                           [this](bool outgoing, const QByteArray& bytes, qint64 ms) {
                               if (outgoing)
                                   m_frames.append(decode(bytes, ms));
                           });
}

FrameAudit::Frame FrameAudit::decode(const QByteArray& bytes, qint64 ms) {
    Frame f;
    f.ms = ms;
    f.bytes = bytes;
    f.ascii = bytes.startsWith(':');
    quint8 slave = 0;
    QByteArray pdu;
    const bool framed =
        f.ascii ? AsciiFrame::decode(bytes, &slave, &pdu) : RtuFrame::decode(bytes, &slave, &pdu);
    if (!framed || pdu.isEmpty())
        return f;
    f.slave = slave;
    f.function = quint8(pdu.at(0));
    f.valid = readRequest(pdu, &f);
    return f;
}

QVector<FrameAudit::Frame> FrameAudit::since(Mark mark) const {
    return m_frames.mid(qBound(0, mark, int(m_frames.size())));
}

QVector<FrameAudit::Frame> FrameAudit::writesSince(Mark mark) const {
    QVector<Frame> out;
    for (const Frame& f : since(mark)) {
        // A frame that does not even decode may be anything: it counts as a write.
        if (f.isWrite() || !f.valid)
            out.append(f);
    }
    return out;
}

QString FrameAudit::describe(const QVector<Frame>& frames) {
    QStringList lines;
    for (const Frame& f : frames)
        lines << QStringLiteral("  ") + f.describe();
    return lines.isEmpty() ? QStringLiteral("  (none)") : lines.join(QLatin1Char('\n'));
}
