#pragma once

#include <QByteArray>
#include <QString>

// Little-endian integers and UTF-16 text appended to byte buffers, as the binary file formats
// written here store them.
namespace LeBytes {

inline void put8(QByteArray& b, quint8 v) {
    b.append(char(v));
}
inline void put16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
inline void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}
inline void patch32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void putUtf16(QByteArray& b, const QString& s) {
    for (QChar c : s)
        put16(b, c.unicode());
}

} // namespace LeBytes
