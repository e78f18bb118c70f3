#include "ascii_frame.h"

namespace AsciiFrame {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

quint8 lrc(const QByteArray& bytes) {
    quint8 sum = 0;
    for (char c : bytes)
        sum = static_cast<quint8>(sum + static_cast<quint8>(c));
    return static_cast<quint8>(-sum);
}

QByteArray encode(quint8 slave, const QByteArray& pdu) {
    QByteArray raw;
    raw.reserve(pdu.size() + 2);
    raw.append(static_cast<char>(slave));
    raw.append(pdu);
    raw.append(static_cast<char>(lrc(raw)));
    QByteArray frame;
    frame.reserve(raw.size() * 2 + 3);
    frame.append(':');
    frame.append(raw.toHex().toUpper());
    frame.append("\r\n");
    return frame;
}

bool decode(const QByteArray& frame, quint8* slave, QByteArray* pdu) {
    const int n = int(frame.size());
    // ':' + address + function + LRC as hex pairs + CR LF
    if (n < 9 || n > MaxSize || frame.at(0) != ':' || frame.at(n - 2) != '\r' ||
        frame.at(n - 1) != '\n')
        return false;
    const int digits = n - 3;
    if (digits % 2 != 0)
        return false;
    QByteArray raw;
    raw.reserve(digits / 2);
    for (int i = 1; i < n - 2; i += 2) {
        const int hi = hexValue(frame.at(i));
        const int lo = hexValue(frame.at(i + 1));
        if (hi < 0 || lo < 0)
            return false;
        raw.append(static_cast<char>((hi << 4) | lo));
    }
    const quint8 sent = static_cast<quint8>(raw.back());
    raw.chop(1);
    if (lrc(raw) != sent)
        return false;
    *slave = static_cast<quint8>(raw.at(0));
    *pdu = raw.mid(1);
    return true;
}

} // namespace AsciiFrame
