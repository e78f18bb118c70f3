// Feeds arbitrary bytes to the simulated drive as if they came down the line: request framing
// (RTU and ASCII), request parsing and execution on the drive's storage. Every answer the drive
// sends must be a well-formed frame from its own address.
#include "drive_model.h"
#include "modbus_slave.h"

#include "core/register_map.h"
#include "modbus/ascii_frame.h"
#include "modbus/rtu_frame.h"
#include "modbus/serial_line.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Drive {
    DriveModel model;
    std::unique_ptr<ModbusSlave> slaves[2];
};

Drive* drive() {
    static Drive* d = [] {
        auto* made = new Drive;
        RegisterMap map;
        if (!map.load(QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/Com_Param_Table.xml")))
            std::abort();
        made->model.setup(map, DriveModel::Identity());
        made->slaves[0] = std::make_unique<ModbusSlave>(&made->model, SerialLine::Rtu, 1);
        made->slaves[1] = std::make_unique<ModbusSlave>(&made->model, SerialLine::Ascii, 1);
        return made;
    }();
    return d;
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    Drive* d = drive();
    const int protocol = data[0] & 1;
    ModbusSlave& slave = *d->slaves[protocol];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));

    QVector<ModbusSlave::Reply> replies = slave.feed(bytes);
    replies += slave.endOfFrame();
    d->model.tick(20, QDateTime(QDate(2024, 5, 17), QTime(12, 0)));
    for (const ModbusSlave::Reply& r : replies) {
        quint8 from = 0;
        QByteArray pdu;
        const bool intact = protocol == SerialLine::Ascii ? AsciiFrame::decode(r.frame, &from, &pdu)
                                                          : RtuFrame::decode(r.frame, &from, &pdu);
        check(intact && from == 1 && !pdu.isEmpty());
    }
    // Whatever came before, a well-formed request afterwards is answered.
    ModbusPdu::Request probe;
    probe.address = 8448;
    probe.count = 45;
    const QByteArray pdu = ModbusPdu::encodeRequest(probe);
    if (protocol == SerialLine::Rtu)
        slave.endOfFrame();
    const QByteArray frame =
        protocol == SerialLine::Ascii ? AsciiFrame::encode(1, pdu) : RtuFrame::encode(1, pdu);
    QVector<ModbusSlave::Reply> again = slave.feed(frame);
    check(again.size() == 1);
    return 0;
}
