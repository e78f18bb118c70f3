// Feeds arbitrary bytes to the master's answer parsing: the answer assembler in chunks, as a
// serial port delivers them, and the frame and PDU decoders on the whole input.
#include "modbus/answer_assembler.h"
#include "modbus/ascii_frame.h"
#include "modbus/rtu_frame.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The requests an answer may be checked against; the first input byte picks one.
const ModbusPdu::Request requests[] = {
    {ModbusPdu::ReadHoldingRegisters, 8448, 45, {}, {}},
    {ModbusPdu::ReadHoldingRegisters, 8560, 12, {}, {}},
    {ModbusPdu::ReadHoldingRegisters, 0, 125, {}, {}},
    {ModbusPdu::ReadCoils, 16640, 6, {}, {}},
    {ModbusPdu::ReadCoils, 0, 2000, {}, {}},
    {ModbusPdu::WriteSingleRegister, 8961, 1, {8}, {}},
    {ModbusPdu::WriteSingleCoil, 16641, 1, {}, {1}},
    {ModbusPdu::WriteMultipleRegisters, 9584, 2, {1, 2}, {}},
    {ModbusPdu::WriteMultipleCoils, 17200, 11, {}, {1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1}},
};

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const ModbusPdu::Request& request = requests[data[0] % (sizeof requests / sizeof *requests)];
    const quint8 slave = data[1];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), int(size - 2));

    AnswerAssembler assembler;
    assembler.reset(FUZZ_PROTOCOL, slave, request);
    // Chunk sizes come from the bytes themselves so that every split gets tried.
    int at = 0;
    int chunk = 1;
    while (at < bytes.size() && !assembler.isComplete()) {
        chunk = 1 + (static_cast<quint8>(bytes.at(at)) % 17);
        assembler.feed(bytes.mid(at, chunk));
        at += chunk;
        if (chunk == 13)
            assembler.markBroken();
    }
    const ModbusPdu::Answer answer = assembler.result();
    // What the master accepts must fit the request it answers.
    if (answer.status == ModbusPdu::Answer::Ok) {
        if (request.function == ModbusPdu::ReadHoldingRegisters)
            check(answer.registers.size() == request.count);
        if (request.function == ModbusPdu::ReadCoils)
            check(answer.bits.size() == request.count);
    }
    if (answer.status == ModbusPdu::Answer::Exception)
        check(answer.exception >= 0 && answer.exception < 256);

    quint8 from = 0;
    QByteArray pdu;
    const bool intact = FUZZ_PROTOCOL == 1 ? AsciiFrame::decode(bytes, &from, &pdu)
                                           : RtuFrame::decode(bytes, &from, &pdu);
    if (intact) {
        // A frame that decodes re-encodes to itself (ASCII up to the case of its digits).
        const QByteArray again =
            FUZZ_PROTOCOL == 1 ? AsciiFrame::encode(from, pdu) : RtuFrame::encode(from, pdu);
        check(again.size() == bytes.size());
        if (FUZZ_PROTOCOL == 0)
            check(again == bytes);
        ModbusPdu::decodeAnswer(request, pdu);
    }
    ModbusPdu::decodeAnswer(request, bytes);
    return 0;
}
