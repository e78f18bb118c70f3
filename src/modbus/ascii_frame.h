#pragma once

#include <QByteArray>

// ASCII framing: ':' then slave address, PDU and LRC as upper-case hexadecimal pairs, then CR LF.
// The LRC is the two's complement of the byte sum of address and PDU.
namespace AsciiFrame {

quint8 lrc(const QByteArray& bytes);

QByteArray encode(quint8 slave, const QByteArray& pdu);

// Largest frame the line may carry, ':' and CR LF included.
constexpr int MaxSize = 513;

// Takes a complete frame from ':' up to and including CR LF. False when the frame is not of
// that shape, holds a character that is not a hexadecimal digit, has an odd number of digits,
// is too short, or its LRC does not match. Lower-case digits are accepted.
bool decode(const QByteArray& frame, quint8* slave, QByteArray* pdu);

} // namespace AsciiFrame
