#pragma once

#include <QByteArray>

// Modbus TCP framing: a seven-byte header (transaction id, protocol 0, length of what follows
// it, unit id) and the PDU, all big-endian; no check sum, the connection keeps the bytes whole.
namespace MbapFrame {

constexpr int HeaderSize = 7;
// The header and the largest PDU.
constexpr int MaxSize = HeaderSize + 253;

struct Header {
    quint16 transaction = 0;
    quint16 protocol = 0;
    quint16 length = 0; // unit id and PDU
    quint8 unit = 0;
};

QByteArray encode(quint16 transaction, quint8 unit, const QByteArray& pdu);

// The header at the start of bytes; false while fewer than HeaderSize bytes are there.
bool readHeader(const QByteArray& bytes, Header* header);
// Whether a header can start a frame of ours: protocol 0, a PDU of 1..253 bytes.
bool isPlausible(const Header& header);
// The whole frame's size as its header gives it.
inline int frameSize(const Header& header) {
    return HeaderSize - 1 + header.length;
}

} // namespace MbapFrame
