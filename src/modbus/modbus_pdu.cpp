#include "modbus_pdu.h"

namespace ModbusPdu {

namespace {

void putWord(QByteArray* out, quint16 w) {
    out->append(static_cast<char>(w >> 8));
    out->append(static_cast<char>(w & 0xFF));
}

quint8 byteAt(const QByteArray& data, int i) {
    return static_cast<quint8>(data.at(i));
}

quint16 wordAt(const QByteArray& data, int i) {
    return static_cast<quint16>((byteAt(data, i) << 8) | byteAt(data, i + 1));
}

int coilBytes(int count) {
    return (count + 7) / 8;
}

QByteArray packBits(const QVector<quint8>& bits, int count) {
    QByteArray packed(coilBytes(count), '\0');
    for (int i = 0; i < count && i < bits.size(); ++i) {
        if (bits.at(i))
            packed[i / 8] = static_cast<char>(byteAt(packed, i / 8) | (1 << (i % 8)));
    }
    return packed;
}

QVector<quint8> unpackBits(const QByteArray& data, int offset, int count) {
    QVector<quint8> bits(count);
    for (int i = 0; i < count; ++i)
        bits[i] = (byteAt(data, offset + i / 8) >> (i % 8)) & 1;
    return bits;
}

} // namespace

bool isKnownFunction(quint8 function) {
    switch (function) {
    case ReadCoils:
    case ReadHoldingRegisters:
    case WriteSingleCoil:
    case WriteSingleRegister:
    case WriteMultipleCoils:
    case WriteMultipleRegisters:
        return true;
    default:
        return false;
    }
}

bool isWrite(quint8 function) {
    return function == WriteSingleCoil || function == WriteSingleRegister ||
           function == WriteMultipleCoils || function == WriteMultipleRegisters;
}

bool isBitFunction(quint8 function) {
    return function == ReadCoils || function == WriteSingleCoil || function == WriteMultipleCoils;
}

bool isValidRequest(const Request& r) {
    int maxCount = 0;
    switch (r.function) {
    case ReadCoils:
        maxCount = MaxReadCoils;
        break;
    case ReadHoldingRegisters:
        maxCount = MaxReadRegisters;
        break;
    case WriteSingleCoil:
        return r.count == 1 && !r.bits.isEmpty();
    case WriteSingleRegister:
        return r.count == 1 && !r.registers.isEmpty();
    case WriteMultipleCoils:
        maxCount = MaxWriteCoils;
        if (r.bits.size() < r.count)
            return false;
        break;
    case WriteMultipleRegisters:
        maxCount = MaxWriteRegisters;
        if (r.registers.size() < r.count)
            return false;
        break;
    default:
        return false;
    }
    return r.count >= 1 && r.count <= maxCount && int(r.address) + int(r.count) <= 0x10000;
}

QByteArray encodeRequest(const Request& r) {
    QByteArray pdu;
    pdu.append(static_cast<char>(r.function));
    putWord(&pdu, r.address);
    switch (r.function) {
    case ReadCoils:
    case ReadHoldingRegisters:
        putWord(&pdu, r.count);
        break;
    case WriteSingleCoil:
        putWord(&pdu, !r.bits.isEmpty() && r.bits.first() ? 0xFF00 : 0x0000);
        break;
    case WriteSingleRegister:
        putWord(&pdu, r.registers.isEmpty() ? 0 : r.registers.first());
        break;
    case WriteMultipleCoils: {
        putWord(&pdu, r.count);
        const QByteArray packed = packBits(r.bits, r.count);
        pdu.append(static_cast<char>(packed.size()));
        pdu.append(packed);
        break;
    }
    case WriteMultipleRegisters:
        putWord(&pdu, r.count);
        pdu.append(static_cast<char>(r.count * 2));
        for (int i = 0; i < r.count; ++i)
            putWord(&pdu, i < r.registers.size() ? r.registers.at(i) : 0);
        break;
    default:
        break;
    }
    return pdu;
}

int answerLength(const Request& r) {
    switch (r.function) {
    case ReadCoils:
        return 2 + coilBytes(r.count);
    case ReadHoldingRegisters:
        return 2 + 2 * r.count;
    default:
        return 5;
    }
}

Answer decodeAnswer(const Request& r, const QByteArray& pdu) {
    Answer a;
    if (pdu.isEmpty())
        return a;
    const quint8 function = byteAt(pdu, 0);
    if (function == (r.function | 0x80)) {
        if (pdu.size() == 2) {
            a.status = Answer::Exception;
            a.exception = byteAt(pdu, 1);
        }
        return a;
    }
    if (function != r.function || pdu.size() != answerLength(r))
        return a;
    switch (r.function) {
    case ReadCoils:
        if (byteAt(pdu, 1) != coilBytes(r.count))
            return a;
        a.bits = unpackBits(pdu, 2, r.count);
        break;
    case ReadHoldingRegisters:
        if (byteAt(pdu, 1) != 2 * r.count)
            return a;
        a.registers.resize(r.count);
        for (int i = 0; i < r.count; ++i)
            a.registers[i] = wordAt(pdu, 2 + 2 * i);
        break;
    case WriteSingleCoil:
    case WriteSingleRegister:
        // The drive echoes the request.
        if (pdu != encodeRequest(r))
            return a;
        break;
    case WriteMultipleCoils:
    case WriteMultipleRegisters:
        if (wordAt(pdu, 1) != r.address || wordAt(pdu, 3) != r.count)
            return a;
        break;
    default:
        return a;
    }
    a.status = Answer::Ok;
    return a;
}

int requestLength(const QByteArray& p) {
    if (p.isEmpty())
        return -1;
    switch (byteAt(p, 0)) {
    case ReadCoils:
    case ReadHoldingRegisters:
    case WriteSingleCoil:
    case WriteSingleRegister:
        return 5;
    case WriteMultipleCoils:
    case WriteMultipleRegisters:
        return p.size() < 6 ? -1 : 6 + byteAt(p, 5);
    default:
        return 0;
    }
}

int decodeRequest(const QByteArray& pdu, Request* out) {
    if (pdu.isEmpty() || !isKnownFunction(byteAt(pdu, 0)))
        return IllegalFunction;
    const int expected = requestLength(pdu);
    if (expected <= 0 || pdu.size() != expected)
        return IllegalDataValue;
    Request r;
    r.function = byteAt(pdu, 0);
    r.address = wordAt(pdu, 1);
    switch (r.function) {
    case ReadCoils:
    case ReadHoldingRegisters:
        r.count = wordAt(pdu, 3);
        break;
    case WriteSingleCoil: {
        const quint16 v = wordAt(pdu, 3);
        if (v != 0xFF00 && v != 0x0000)
            return IllegalDataValue;
        r.count = 1;
        r.bits = {quint8(v == 0xFF00 ? 1 : 0)};
        break;
    }
    case WriteSingleRegister:
        r.count = 1;
        r.registers = {wordAt(pdu, 3)};
        break;
    case WriteMultipleCoils:
        r.count = wordAt(pdu, 3);
        if (byteAt(pdu, 5) != coilBytes(r.count))
            return IllegalDataValue;
        r.bits = unpackBits(pdu, 6, r.count);
        break;
    case WriteMultipleRegisters:
        r.count = wordAt(pdu, 3);
        if (byteAt(pdu, 5) != 2 * r.count)
            return IllegalDataValue;
        r.registers.resize(r.count);
        for (int i = 0; i < r.count; ++i)
            r.registers[i] = wordAt(pdu, 6 + 2 * i);
        break;
    default:
        return IllegalFunction;
    }
    if (!isValidRequest(r))
        return IllegalDataValue;
    *out = r;
    return 0;
}

QByteArray encodeReadRegistersAnswer(const QVector<quint16>& values) {
    QByteArray pdu;
    pdu.append(static_cast<char>(ReadHoldingRegisters));
    pdu.append(static_cast<char>(values.size() * 2));
    for (quint16 v : values)
        putWord(&pdu, v);
    return pdu;
}

QByteArray encodeReadCoilsAnswer(const QVector<quint8>& bits) {
    QByteArray pdu;
    pdu.append(static_cast<char>(ReadCoils));
    const QByteArray packed = packBits(bits, bits.size());
    pdu.append(static_cast<char>(packed.size()));
    pdu.append(packed);
    return pdu;
}

QByteArray encodeWriteAnswer(const Request& r) {
    if (r.function == WriteSingleCoil || r.function == WriteSingleRegister)
        return encodeRequest(r);
    QByteArray pdu;
    pdu.append(static_cast<char>(r.function));
    putWord(&pdu, r.address);
    putWord(&pdu, r.count);
    return pdu;
}

QByteArray encodeException(quint8 function, quint8 code) {
    QByteArray pdu;
    pdu.append(static_cast<char>(function | 0x80));
    pdu.append(static_cast<char>(code));
    return pdu;
}

} // namespace ModbusPdu
