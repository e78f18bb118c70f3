#pragma once

#include <QByteArray>
#include <QString>

// What one frame on the line says, for the exchange log: read from the raw bytes as they went
// out or came in, RTU or ASCII, whole or damaged.
struct FrameSummary {
    bool valid = false; // the frame checks out (CRC or LRC, shape)
    int slave = -1;     // -1 when not even the address could be read
    int function = -1;  // the function code without the exception bit
    bool exception = false;
    int exceptionCode = 0;
    // Register or coil address and count of a request; -1 where the frame has none (an
    // answer to a read carries a byte count instead).
    int address = -1;
    int count = -1;
    int byteCount = -1; // byte count of a read answer
    int value = -1;     // value of a single write

    // The frame in hexadecimal pairs separated by spaces; an ASCII frame as its characters.
    static QString hex(const QByteArray& frame);
};

namespace FrameSummaries {

// outgoing tells a request from an answer: the same function code carries different fields.
FrameSummary summarize(const QByteArray& frame, bool outgoing);

} // namespace FrameSummaries
