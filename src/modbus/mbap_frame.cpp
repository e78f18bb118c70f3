#include "mbap_frame.h"

namespace MbapFrame {

namespace {
quint16 word(const QByteArray& bytes, int at) {
    return static_cast<quint16>((static_cast<quint8>(bytes.at(at)) << 8) |
                                static_cast<quint8>(bytes.at(at + 1)));
}
void appendWord(QByteArray* bytes, quint16 value) {
    bytes->append(static_cast<char>(value >> 8));
    bytes->append(static_cast<char>(value & 0xFF));
}
} // namespace

QByteArray encode(quint16 transaction, quint8 unit, const QByteArray& pdu) {
    QByteArray frame;
    frame.reserve(HeaderSize + pdu.size());
    appendWord(&frame, transaction);
    appendWord(&frame, 0);
    appendWord(&frame, static_cast<quint16>(pdu.size() + 1));
    frame.append(static_cast<char>(unit));
    frame.append(pdu);
    return frame;
}

bool readHeader(const QByteArray& bytes, Header* header) {
    if (bytes.size() < HeaderSize)
        return false;
    header->transaction = word(bytes, 0);
    header->protocol = word(bytes, 2);
    header->length = word(bytes, 4);
    header->unit = static_cast<quint8>(bytes.at(6));
    return true;
}

bool isPlausible(const Header& header) {
    return header.protocol == 0 && header.length >= 2 && header.length <= 254;
}

} // namespace MbapFrame
