#include "xls/compound_file.h"

#include "core/le_bytes.h"

using namespace LeBytes;

namespace {

constexpr int sectorSize = 512;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 fatSector = 0xFFFFFFFD;
constexpr quint32 noStream = 0xFFFFFFFF;
constexpr int headerFatSlots = 109;
// Streams shorter than this would belong in the mini stream; they are padded instead.
constexpr int miniStreamCutoff = 4096;

} // namespace

namespace CompoundFile {

QByteArray withStream(const QString& name, QByteArray stream) {
    if (stream.size() < miniStreamCutoff)
        stream.append(QByteArray(miniStreamCutoff - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    const int streamSectors = int((stream.size() + sectorSize - 1) / sectorSize);
    stream.append(QByteArray(qsizetype(streamSectors) * sectorSize - stream.size(), '\0'));
    const int slotsPerFatSector = sectorSize / 4;
    int fatSectors = 1;
    while ((streamSectors + 1 + fatSectors + slotsPerFatSector - 1) / slotsPerFatSector >
           fatSectors)
        ++fatSectors;
    if (fatSectors > headerFatSlots)
        return QByteArray(); // beyond what a header-only allocation table addresses (~6.8 MB)
    const quint32 dirSector = quint32(streamSectors);
    const quint32 firstFatSector = dirSector + 1;

    QByteArray out;
    out.reserve(qsizetype(1 + streamSectors + 1 + fatSectors) * sectorSize);
    out.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    out.append(QByteArray(16, '\0'));
    put16(out, 0x003E);
    put16(out, 0x0003);
    put16(out, 0xFFFE);
    put16(out, 9); // 512-byte sectors
    put16(out, 6); // 64-byte mini sectors
    out.append(QByteArray(6, '\0'));
    put32(out, 0); // directory sectors are not counted in version 3
    put32(out, quint32(fatSectors));
    put32(out, dirSector);
    put32(out, 0);
    put32(out, miniStreamCutoff);
    put32(out, endOfChain); // no mini allocation table
    put32(out, 0);
    put32(out, endOfChain); // no further allocation-table list
    put32(out, 0);
    for (int i = 0; i < headerFatSlots; ++i)
        put32(out, i < fatSectors ? firstFatSector + quint32(i) : freeSector);

    out.append(stream);

    const auto dirEntry = [](const QString& name, quint8 type, quint32 child, quint32 start,
                             quint32 size) {
        QByteArray e;
        putUtf16(e, name);
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        put8(e, type);
        put8(e, 1); // black
        put32(e, noStream);
        put32(e, noStream);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 8 + 8, '\0')); // class, state, times
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    out.append(dirEntry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0));
    out.append(dirEntry(name, 2, noStream, 0, streamSize));
    out.append(dirEntry(QString(), 0, noStream, 0, 0));
    out.append(dirEntry(QString(), 0, noStream, 0, 0));

    QByteArray fat;
    for (int i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? quint32(i + 1) : endOfChain);
    put32(fat, endOfChain); // the directory
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, fatSector);
    while (fat.size() < qsizetype(fatSectors) * sectorSize)
        put32(fat, freeSector);
    out.append(fat);
    return out;
}

} // namespace CompoundFile
