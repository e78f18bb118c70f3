#pragma once

#include <QByteArray>
#include <QVector>

// Protocol data units of the six Modbus functions the drive speaks: requests built by the
// master and parsed by the drive, answers built by the drive and parsed by the master. Pure
// functions over bytes, so they can be fed anything.
namespace ModbusPdu {

enum Function : quint8 {
    ReadCoils = 0x01,
    ReadHoldingRegisters = 0x03,
    WriteSingleCoil = 0x05,
    WriteSingleRegister = 0x06,
    WriteMultipleCoils = 0x0F,
    WriteMultipleRegisters = 0x10,
};

// Protocol exception codes, plus the drive's own two.
enum Exception : quint8 {
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    SlaveDeviceFailure = 4,
    ParameterUnavailable = 16, // a parameter that may only change while the drive is blocked
    ParameterReadOnly = 17,
};

// Quantity limits of the protocol per function.
constexpr int MaxReadRegisters = 125;
constexpr int MaxReadCoils = 2000;
constexpr int MaxWriteRegisters = 123;
constexpr int MaxWriteCoils = 1968;

struct Request {
    quint8 function = ReadHoldingRegisters;
    quint16 address = 0;
    quint16 count = 1;          // 1 for the single writes
    QVector<quint16> registers; // data of register writes
    QVector<quint8> bits;       // data of coil writes, 0 or 1 each
};

bool isKnownFunction(quint8 function);
bool isWrite(quint8 function);
bool isBitFunction(quint8 function);
// True when function, count and address fit the protocol's limits (data sizes included).
bool isValidRequest(const Request& request);

QByteArray encodeRequest(const Request& request);
// PDU length of a normal answer to the request.
int answerLength(const Request& request);

// The master's view of an answer.
struct Answer {
    enum Status { Ok, Exception, Corrupted };
    Status status = Corrupted;
    int exception = 0;
    QVector<quint16> registers; // read answers
    QVector<quint8> bits;
};
// Checks the answer against the request it answers: function, byte count, echoed address,
// quantity and value. Anything that does not fit is Corrupted.
Answer decodeAnswer(const Request& request, const QByteArray& pdu);

// The drive's view of a request. Returns 0 and fills *out for a well-formed request of a known
// function; otherwise the exception code to answer with (1 unknown function, 3 bad quantity,
// length or value).
int decodeRequest(const QByteArray& pdu, Request* out);
// PDU length of a request once its first bytes are known: -1 while more bytes are needed to
// tell, 0 when the function is unknown (the frame's end must then be found by silence).
int requestLength(const QByteArray& pduPrefix);

// Answers built by the drive. For reads the data are taken from the given vectors.
QByteArray encodeReadRegistersAnswer(const QVector<quint16>& values);
QByteArray encodeReadCoilsAnswer(const QVector<quint8>& bits);
// The echo of a write request.
QByteArray encodeWriteAnswer(const Request& request);
QByteArray encodeException(quint8 function, quint8 code);

} // namespace ModbusPdu
