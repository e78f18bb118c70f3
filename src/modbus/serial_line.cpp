#include "serial_line.h"

namespace {
constexpr qint64 AdapterPauseMicros = 20000;
constexpr qint64 NetworkLatencyMicros = 30000;

const qint32 rates[SerialLine::BaudRateCount] = {300,   600,   1200,  2400,  4800,  9600,
                                                 14400, 19200, 38400, 56000, 57600, 115200};
} // namespace

qint32 SerialLine::baudRate(int index) {
    return index >= 0 && index < BaudRateCount ? rates[index] : 0;
}

int SerialLine::indexOfBaudRate(qint32 rate) {
    for (int i = 0; i < BaudRateCount; ++i) {
        if (rates[i] == rate)
            return i;
    }
    return -1;
}

bool SerialLine::isValid() const {
    return baudRate(baudIndex) > 0 && (protocol == Rtu || protocol == Ascii || protocol == Tcp) &&
           (dataBitsIndex == 0 || dataBitsIndex == 1) && parity >= 0 && parity <= 2 &&
           (stopBitsIndex == 0 || stopBitsIndex == 1);
}

qint64 SerialLine::charsMicros(int n) const {
    const qint32 b = baud();
    if (b <= 0)
        return 0;
    return (static_cast<qint64>(n) * bitsPerChar() * 1000000 + b - 1) / b;
}

qint64 SerialLine::t15Micros() const {
    if (baud() > 19200)
        return 750;
    return (charsMicros(3) + 1) / 2;
}

qint64 SerialLine::t35Micros() const {
    if (baud() > 19200)
        return 1750;
    return (charsMicros(7) + 1) / 2;
}

qint64 SerialLine::lateGuardMicros(bool overNetwork) const {
    return charsMicros(8) + AdapterPauseMicros + (overNetwork ? NetworkLatencyMicros : 0);
}
