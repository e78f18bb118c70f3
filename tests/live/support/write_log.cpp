#include "write_log.h"

#include "link/modbus/modbus_master.h"

namespace {
int word(const QByteArray& f, int i) {
    return (quint8(f.at(i)) << 8) | quint8(f.at(i + 1));
}
} // namespace

WriteLog::WriteLog(ModbusMaster* master) {
    connect(master, &ModbusMaster::frameTraffic, this,
            [this](bool outgoing, const QByteArray& f, qint64 ms) {
                if (!outgoing)
                    return;
                ++framesOut;
                if (f.size() < 8)
                    return;
                Write w;
                w.function = quint8(f.at(1));
                w.address = word(f, 2);
                w.ms = ms;
                switch (w.function) {
                case 0x05: // write single coil: FF00 on, 0000 off
                    w.words = {quint16(word(f, 4) == 0xFF00 ? 1 : 0)};
                    break;
                case 0x06:
                    w.words = {quint16(word(f, 4))};
                    break;
                case 0x0F: {
                    const int count = word(f, 4);
                    for (int i = 0; i < count && 7 + i / 8 < f.size(); ++i)
                        w.words.append(quint16((quint8(f.at(7 + i / 8)) >> (i % 8)) & 1));
                    break;
                }
                case 0x10: {
                    const int count = word(f, 4);
                    for (int i = 0; i < count && 7 + 2 * i + 1 < f.size(); ++i)
                        w.words.append(quint16(word(f, 7 + 2 * i)));
                    break;
                }
                default:
                    return; // a read
                }
                writes.append(w);
            });
}

QVector<WriteLog::Write> WriteLog::registerWritesAt(int address) const {
    QVector<Write> out;
    for (const Write& w : writes) {
        // Single (0x06) and multiple (0x10) writes both match, by start address only: two words
        // written at 100 are found under 100, not 101.
        if ((w.function == 0x06 || w.function == 0x10) && w.address == address)
            out.append(w);
    }
    return out;
}

QVector<WriteLog::Write> WriteLog::coilWritesAt(int address) const {
    QVector<Write> out;
    for (const Write& w : writes) {
        if ((w.function == 0x05 || w.function == 0x0F) && w.address == address)
            out.append(w);
    }
    return out;
}
