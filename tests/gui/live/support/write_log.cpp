#include "write_log.h"

#include "modbus/modbus_master.h"
#include "support/frame_audit.h"

WriteLog::WriteLog(ModbusMaster* master) {
    connect(master, &ModbusMaster::frameTraffic, this,
            [this](bool outgoing, const QByteArray& bytes, qint64 ms) {
                if (!outgoing)
                    return;
                ++framesOut;
                const FrameAudit::Frame f = FrameAudit::decode(bytes, ms);
                if (!f.valid || !f.isWrite())
                    return;
                Write w;
                w.function = f.function;
                w.address = f.address;
                w.words = f.values; // coils as 0/1
                w.ms = ms;
                writes.append(w);
            });
}

QVector<WriteLog::Write> WriteLog::registerWritesAt(int address) const {
    QVector<Write> out;
    for (const Write& w : writes) {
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
