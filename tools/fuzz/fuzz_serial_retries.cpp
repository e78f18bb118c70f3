// Runs the serial master's tries of a few register reads against a line whose answers come
// late, twice, under another slave address or spoiled, as the input tells. The slave answers
// every request, in order (a late answer holds up those behind it), as drives and gateways do.
// A read the master accepts must hold its own registers' values, never another request's.
#include "modbus/ascii_frame.h"
#include "modbus/byte_transport.h"
#include "modbus/modbus_master.h"
#include "modbus/modbus_pdu.h"
#include "modbus/rtu_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

constexpr int TimeoutMs = 15;
constexpr int Tries = 10;

// Names the broken expectation before stopping, for whoever reads the finding.
void check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "wrong acceptance or a try without result: %s\n", what);
    std::abort();
}

quint16 valueAt(int address) {
    return quint16(address * 7 + 3);
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    quint8 byte() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The line and the slave behind it.
class FuzzLine : public ByteTransport {
public:
    FuzzLine(Input* in, int protocol) : m_in(in), m_protocol(protocol) {
        m_clock.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &FuzzLine::deliverDue);
    }
    void pollInput() override { deliverDue(); }

    OpenFailure open(const QString&, const SerialLine&) override {
        m_open = true;
        return NoFailure;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QByteArray readAll() override {
        takeDue();
        QByteArray out;
        out.swap(m_rx);
        return out;
    }
    void discardInput() override {
        takeDue();
        m_rx.clear();
    }
    bool isStream() const override { return m_stream; }
    void setStream(bool stream) { m_stream = stream; }

    bool write(const QByteArray& frame) override {
        quint8 slave = 0;
        QByteArray pdu;
        const bool intact = m_protocol == 1 ? AsciiFrame::decode(frame, &slave, &pdu)
                                            : RtuFrame::decode(frame, &slave, &pdu);
        ModbusPdu::Request request;
        check(intact && ModbusPdu::decodeRequest(pdu, &request) == 0,
              "intact && ModbusPdu::decodeRequest(pdu, &request) == 0");
        QVector<quint16> words;
        for (int i = 0; i < request.count; ++i)
            words << valueAt(request.address + i);
        const QByteArray answer = encode(slave, ModbusPdu::encodeReadRegistersAnswer(words));
        const quint8 fault = m_in->byte();
        const qint64 now = m_clock.elapsed();
        qint64 due = std::max(now + 1, m_lastDueMs);
        static const int delays[] = {0, 0, 0, 0, TimeoutMs * 6 / 5, 2 * TimeoutMs, 5 * TimeoutMs,
                                     3};
        due += delays[fault & 7];
        if (fault & 0x08) // another slave's frame first
            later(encode(quint8(slave + 1), ModbusPdu::encodeReadRegistersAnswer(words)), due);
        if (fault & 0x10) { // spoiled: a flipped bit somewhere
            QByteArray spoiled = answer;
            spoiled[int(m_in->byte() % spoiled.size())] ^= char(1 << (fault >> 5));
            later(spoiled, due);
        } else {
            later(answer, due);
        }
        if (fault & 0x20) // twice
            later(answer, due += 1 + (fault >> 6) * 3);
        m_lastDueMs = due;
        return true;
    }

private:
    QByteArray encode(quint8 slave, const QByteArray& pdu) const {
        return m_protocol == 1 ? AsciiFrame::encode(slave, pdu) : RtuFrame::encode(slave, pdu);
    }
    // Bytes reach the device at their moment; like a real one it hands over what has
    // arrived when asked (pollInput), not only when its notification comes round.
    void later(const QByteArray& bytes, qint64 dueMs) {
        m_pending.emplace(dueMs, bytes);
        arm();
    }
    void arm() {
        if (!m_pending.empty())
            m_timer.start(int(std::max<qint64>(0, m_pending.begin()->first - m_clock.elapsed())));
    }
    // What has reached the device by now is in its buffer, announced or not.
    void takeDue() {
        while (!m_pending.empty() && m_pending.begin()->first <= m_clock.elapsed()) {
            if (m_open)
                m_rx += m_pending.begin()->second;
            m_pending.erase(m_pending.begin());
        }
    }
    void deliverDue() {
        takeDue();
        arm();
        if (!m_rx.isEmpty() && m_open)
            emit readyRead();
    }

    Input* m_in;
    int m_protocol;
    bool m_open = false;
    bool m_stream = false;
    QByteArray m_rx;
    QElapsedTimer m_clock;
    qint64 m_lastDueMs = 0;
    std::multimap<qint64, QByteArray> m_pending;
    QTimer m_timer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_serial_retries";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size < 2)
        return 0;
    Input in(data, size);
    const quint8 setup = in.byte();
    const int protocol = setup & 1;
    ModbusMaster master;
    auto* line = new FuzzLine(&in, protocol);
    line->setStream(protocol == 0 && (setup & 2));
    master.setTransport(line);
    master.setProtocolMode(protocol);
    master.setBaudRate(11);
    master.setTimeout(TimeoutMs);
    check(master.openPort(), "master.openPort()");
    int error = -1;
    QObject::connect(&master, &ModbusMaster::resultOk, &master, [&](int) { error = 0; });
    QObject::connect(&master, &ModbusMaster::resultError, &master, [&](int, int e) { error = e; });
    // Blocks of the same length at other addresses: a late answer fits the next request.
    for (int block = 0; block < 4 && !in.done(); ++block) {
        const int address = 100 + 8 * block + (in.byte() & 3);
        check(master.defineRegisterRead(7, 1, address, 3, 0),
              "master.defineRegisterRead(7, 1, address, 3, 0)");
        for (int t = 0; t < Tries; ++t) {
            error = -1;
            check(master.sendOnce(7), "master.sendOnce(7)");
            QElapsedTimer bound;
            bound.start();
            while (error < 0 && bound.elapsed() < 40 * TimeoutMs)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            check(error >= 0, "error >= 0"); // every try ends in a result
            if (error != 0)
                continue;
            for (int i = 0; i < 3; ++i)
                check(quint16(master.registerBuffer(7, i)) == valueAt(address + i),
                      "quint16(master.registerBuffer(7, i)) == valueAt(address + i)");
            break;
        }
    }
    master.closePort();
    QCoreApplication::processEvents();
    return 0;
}
