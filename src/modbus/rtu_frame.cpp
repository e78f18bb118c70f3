#include "rtu_frame.h"

namespace RtuFrame {

quint16 crc16(const char* data, int size) {
    quint16 crc = 0xFFFF;
    for (int i = 0; i < size; ++i) {
        crc ^= static_cast<quint8>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001)
                            : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

QByteArray encode(quint8 slave, const QByteArray& pdu) {
    QByteArray frame;
    frame.reserve(pdu.size() + 3);
    frame.append(static_cast<char>(slave));
    frame.append(pdu);
    const quint16 crc = crc16(frame);
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

bool decode(const QByteArray& frame, quint8* slave, QByteArray* pdu) {
    const int n = int(frame.size());
    if (n < MinSize || n > MaxSize)
        return false;
    const quint16 crc = crc16(frame.constData(), n - 2);
    const quint16 sent = static_cast<quint16>(static_cast<quint8>(frame.at(n - 2)) |
                                              (static_cast<quint8>(frame.at(n - 1)) << 8));
    if (crc != sent)
        return false;
    *slave = static_cast<quint8>(frame.at(0));
    *pdu = frame.mid(1, n - 3);
    return true;
}

} // namespace RtuFrame
