// Feeds a Modbus TCP stream to the answer assembler across several transactions, the way the
// master uses it: late answers of earlier transactions, other units' frames and raw bytes
// between and inside the answers, the stream kept from one transaction to the next. Whatever
// the assembler accepts must be the answer of the transaction waiting, from its unit and fit
// for its request.
#include "modbus/answer_assembler.h"
#include "modbus/mbap_frame.h"
#include "modbus/serial_line.h"

#include <cstdint>
#include <cstdlib>

namespace {

const ModbusPdu::Request requests[] = {
    {ModbusPdu::ReadHoldingRegisters, 8448, 4, {}, {}},
    {ModbusPdu::ReadHoldingRegisters, 8560, 4, {}, {}},
    {ModbusPdu::ReadCoils, 16640, 6, {}, {}},
    {ModbusPdu::WriteSingleRegister, 8961, 1, {8}, {}},
    {ModbusPdu::WriteMultipleRegisters, 9584, 2, {1, 2}, {}},
};
constexpr int RequestCount = sizeof requests / sizeof *requests;

void check(bool condition) {
    if (!condition)
        std::abort();
}

// A plausible answer PDU to a request: the right one, or one of another request's shape.
QByteArray answerTo(const ModbusPdu::Request& r, quint8 seed) {
    switch (r.function) {
    case ModbusPdu::ReadHoldingRegisters: {
        QVector<quint16> words;
        for (int i = 0; i < r.count; ++i)
            words << quint16(seed * 31 + i);
        return ModbusPdu::encodeReadRegistersAnswer(words);
    }
    case ModbusPdu::ReadCoils:
        return QByteArray::fromHex("0101") + QByteArray(1, char(seed));
    default:
        return ModbusPdu::encodeRequest(r).left(5);
    }
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    quint8 byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    QByteArray bytes(int n) {
        QByteArray out;
        while (n-- > 0 && !done())
            out.append(char(byte()));
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    AnswerAssembler assembler;
    const quint8 unit = 1 + in.byte() % 247;
    quint16 transaction = quint16(in.byte() << 8 | in.byte());
    for (int t = 0; t < 8 && !in.done(); ++t) {
        ++transaction;
        const ModbusPdu::Request& request = requests[in.byte() % RequestCount];
        assembler.reset(SerialLine::Tcp, unit, request, transaction);
        // What the stream brings while this transaction waits, a piece at a time.
        for (int piece = 0; piece < 6 && !in.done() && !assembler.isComplete(); ++piece) {
            const quint8 op = in.byte();
            QByteArray bytes;
            switch (op % 5) {
            case 0: // the answer of this or an earlier transaction, perhaps another unit's
                bytes = MbapFrame::encode(quint16(transaction - (op >> 5)),
                                          (op & 0x10) ? quint8(unit + 1) : unit,
                                          answerTo(requests[(op >> 3) % RequestCount], in.byte()));
                break;
            case 1: // the same, in a piece of its own length
                bytes = MbapFrame::encode(transaction, unit, answerTo(request, in.byte()));
                bytes = bytes.left(1 + in.byte() % bytes.size());
                break;
            case 2: // raw bytes
                bytes = in.bytes(1 + op / 5 % 16);
                break;
            case 3: // an exception answer
                bytes = MbapFrame::encode(quint16(transaction - (op >> 6)), unit,
                                          QByteArray(1, char(request.function | 0x80)) +
                                              QByteArray(1, char(in.byte())));
                break;
            default: // bytes that come while nobody waits, then the transaction goes on
                assembler.keepStale(in.bytes(1 + op / 5 % 8));
                continue;
            }
            assembler.feed(bytes);
        }
        if (!assembler.isComplete())
            continue;
        const ModbusPdu::Answer answer = assembler.result();
        if (answer.status == ModbusPdu::Answer::Corrupted)
            continue;
        // Accepted: it must be this transaction's, from this unit, for this request.
        MbapFrame::Header header;
        check(MbapFrame::readHeader(assembler.frame(), &header));
        check(header.transaction == transaction);
        check(header.unit == unit);
        check(header.protocol == 0);
        const QByteArray pdu = assembler.frame().mid(MbapFrame::HeaderSize);
        check(!pdu.isEmpty());
        const quint8 function = quint8(pdu.at(0));
        if (answer.status == ModbusPdu::Answer::Exception) {
            check(function == (request.function | 0x80));
            continue;
        }
        check(function == request.function);
        if (request.function == ModbusPdu::ReadHoldingRegisters)
            check(answer.registers.size() == request.count);
        if (request.function == ModbusPdu::ReadCoils)
            check(answer.bits.size() == request.count);
        if (request.function == ModbusPdu::WriteSingleRegister)
            check(pdu == ModbusPdu::encodeRequest(request));
    }
    return 0;
}
