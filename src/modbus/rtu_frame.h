#pragma once

#include <QByteArray>

// RTU framing: slave address, PDU, CRC-16 (polynomial 0xA001 reflected, start 0xFFFF), the CRC
// sent low byte first.
namespace RtuFrame {

quint16 crc16(const char* data, int size);
inline quint16 crc16(const QByteArray& data) {
    return crc16(data.constData(), int(data.size()));
}

QByteArray encode(quint8 slave, const QByteArray& pdu);

// Smallest and largest frame the line may carry.
constexpr int MinSize = 4;
constexpr int MaxSize = 256;

// Splits a complete frame; false when it is too short, too long or its CRC does not match.
bool decode(const QByteArray& frame, quint8* slave, QByteArray* pdu);

} // namespace RtuFrame
