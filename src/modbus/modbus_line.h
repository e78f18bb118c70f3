#pragma once

#include "answer_assembler.h"
#include "byte_transport.h"
#include "serial_line.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class ModbusMaster;

// One physical line (a serial port, or a TCP connection to host:port) and what belongs to the
// wire rather than to a window: the transport, the answer being assembled, the time of the last
// byte (the silence before the next frame) and the transaction numbers. Several masters share
// it, one per schema window, each with its own slave address, time-out and requests.
//
// Turns: one transaction at a time on the wire. A master with work asks for the line; the
// masters that wait are served round robin, one transaction per turn, so that each master's
// requests keep their order and none starves another. A silent slave holds the line only for
// its own master's time-out; the others wait and are never failed by it.
//
// Settings: the first master to open the line fixes its settings (rate, data bits, parity,
// stop bits, framing). A later master that asks for other settings is refused rather than
// reconfiguring the port under the masters already on it. The time-out and the slave address
// stay each master's own.
//
// Lines are found by the device they stand for in a registry of the process; a master given a
// transport of its own (tests, fuzzers) keeps a private line that no other master finds. The
// line opens with its first master and closes with its last.
class ModbusLine : public QObject {
    Q_OBJECT
public:
    // Why attach() failed beyond the transport's own reasons (ByteTransport::OpenFailure).
    static constexpr int SettingsDiffer = -1;

    // Takes ownership of the transport.
    static std::shared_ptr<ModbusLine> makePrivate(ByteTransport* transport);
    // The line of that device ("host:port" over TCP), made (closed) when nobody has it.
    static std::shared_ptr<ModbusLine> shared(const QString& device, bool tcp);
    // How a new shared line gets its transport: tests put fakes on a shared line this way.
    // Empty: a serial port, or a TCP connection.
    using TransportMaker = std::function<ByteTransport*(bool tcp)>;
    static void setTransportMaker(TransportMaker maker);

    ~ModbusLine() override;

    // Joins the master to the line, opening it when it is the first; 0, SettingsDiffer or the
    // transport's failure.
    int attach(ModbusMaster* master, const QString& device, const SerialLine& settings,
               int connectTimeoutMs);
    // The last master to leave closes the line.
    void detach(ModbusMaster* master);
    bool isOpen() const;
    int masterCount() const { return int(m_masters.size()); }
    // The settings the line was opened with (valid while open).
    const SerialLine& settings() const { return m_settings; }
    const QString& device() const { return m_device; }

    // True when the master has the line (it may start a transaction now). Otherwise it is put
    // in the line and pumped once its turn comes. urgent: it goes to the head of the waiting.
    bool acquire(ModbusMaster* master, bool urgent = false);
    // The master is done with the line; the next waiting master gets it, at once when the
    // master's transaction has just ended (the line's own rhythm, as for a master alone), else
    // from the event loop.
    void release(ModbusMaster* master, bool transactionEnded = false);
    // A master already waiting moves to the head (what it must send first).
    void hurry(ModbusMaster* master);

    ByteTransport* transport() const { return m_transport; }
    AnswerAssembler& assembler() { return m_assembler; }
    quint16 nextTransaction() { return ++m_transaction; }
    const QElapsedTimer& clock() const { return m_clock; }
    // The clock's reading at the last byte received, -1 for none yet.
    qint64 lastRxNs() const { return m_lastRxNs; }
    // How many reads brought bytes, to tell late delivery from silence.
    quint64 rxChunks() const { return m_rxChunks; }

    // A transaction on a serial-like line has failed: its answer may still come. The next
    // request, whoever's, waits for the line's guard of quiet counted from now or the last byte;
    // until watchMs have passed every answer must be followed by the same quiet before it counts.
    void startGuard(qint64 watchMs);
    bool guardPending() const { return m_guardFromNs >= 0; }
    // Microseconds of the guard still to wait; 0 when it is over (and it is then ended).
    qint64 guardLeftMicros(qint64 guardMicros);
    void endGuard() { m_guardFromNs = -1; }
    bool onWatch() const { return m_watchUntilNs > m_clock.nsecsElapsed(); }

private:
    explicit ModbusLine(ByteTransport* transport);
    void onReadyRead();
    void onLost(const QString& reason);
    void grantNext();

    struct CallGuard {
        explicit CallGuard(int* depth) : depth(depth) { ++*depth; }
        ~CallGuard() { --*depth; }
        CallGuard(const CallGuard&) = delete;
        CallGuard& operator=(const CallGuard&) = delete;
        int* depth;
    };

    ByteTransport* m_transport;
    QString m_key; // in the registry; empty for a private line
    QString m_device;
    SerialLine m_settings;
    std::vector<ModbusMaster*> m_masters;
    std::deque<ModbusMaster*> m_waiting;
    ModbusMaster* m_holder = nullptr;
    // Hears of the bytes that come while nobody has the line, for its traffic log.
    ModbusMaster* m_lastHolder = nullptr;
    QTimer m_grantTimer;
    AnswerAssembler m_assembler;
    quint16 m_transaction = 0;
    QElapsedTimer m_clock;
    qint64 m_lastRxNs = -1;
    quint64 m_rxChunks = 0;
    qint64 m_guardFromNs = -1;
    qint64 m_watchUntilNs = -1;
    int m_callDepth = 0; // calls of the line under way
};
