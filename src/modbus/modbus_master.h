#pragma once

#include "byte_transport.h"
#include "modbus_pdu.h"
#include "serial_line.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <deque>
#include <map>
#include <memory>

// The schema window's Modbus master (Mbaxp1): requests defined under handles, sent once or
// polled, one transaction on the line at a time, results reported by handle. Everything runs on
// the thread that owns it, driven by the transport's readyRead and timers; no call blocks.
//
// Results: resultOk(handle) (the OnResultOk event) and resultError(handle, error) (OnResultError)
// with the exception code of an exception answer (any code, 0 included, is a failure),
// ErrorNoAnswer or ErrorCorrupted. Every accepted send or polled cycle ends in exactly one
// result, delivered one at a time: a result that falls due while a handler of an earlier one
// still runs (a message box, say) waits for it.
//
// An RTU answer ends when its bytes make the frame the request calls for (length from the
// function and byte count, or the exception length), however they were split up on the way: USB
// adapters hand bytes over in bursts with pauses far longer than the protocol's 1.5 and 3.5
// characters. Only a frame whose length cannot be known ends on a silence, a generous one.
//
// Late answers on serial-like lines (RTU, ASCII, RTU over TCP), where a read answer carries no
// address that ties it to its request: after a time-out, a rejected answer or bytes nobody asked
// for, the next request waits until the line has been quiet for a guard
// (SerialLine::lateGuardMicros), and what comes meanwhile is dropped. An answer counts only once
// the line has stayed quiet after it, 1.5 characters on a clean line (within the silence the next
// RTU frame waits for anyway), the whole guard for ten time-outs after a failure; another frame in
// that window (a late answer and the real one back to back) voids it as a rejected answer, an
// exact repeat of it is dropped. A frame from another slave address is not an answer: the master
// keeps waiting. Modbus TCP sorts late answers out by the transaction id instead.
//
// Several masters on one physical line (the windows of the drives on one RS-485 pair) share it
// through a ModbusLine: their transactions take turns on the wire, the first master fixes the
// line's settings and a master asking for others is refused (OpenLineSettingsDiffer).
class ModbusLine;

class ModbusMaster : public QObject {
    Q_OBJECT
public:
    enum Error {
        ErrorNoAnswer = 10,  // nothing within the time-out, or the port went away
        ErrorCorrupted = 11, // check sum, framing, wrong slave, function or length, or bytes
                             // that made no answer within the transaction's limit
    };
    enum OpenResult {
        OpenOk = 0,
        OpenAlreadyOpen = 48,
        // The line is open for other masters with other settings (see lineInUse()).
        OpenLineSettingsDiffer = 49,
        // The other codes are those of ByteTransport::OpenFailure (2 no such device, 13 access
        // denied, 16 busy, 22 unsupported settings, 5 any other failure).
    };

    explicit ModbusMaster(QObject* parent = nullptr);
    ~ModbusMaster() override;

    // Replaces the byte transport (tests, fuzzers). Takes ownership; only while the port is
    // closed. A master with a transport of its own has a line no other master shares. The
    // default is the shared line of the serial port (or the TCP target) the settings name.
    void setTransport(ByteTransport* transport);
    ByteTransport* transport() const;

    // Settings, as indexes (see SerialLine); a value out of range is refused and the old one
    // kept. Line settings take effect at the next openPort(), the time-out at the next request.
    bool setConnection(int port); // 1..8, mapped to a device by PortMap
    int connection() const { return m_connection; }
    bool setBaudRate(int index); // 0..11
    int baudRate() const { return m_line.baudIndex; }
    bool setProtocolMode(int mode); // 0 RTU, 1 ASCII, 2 Modbus TCP
    int protocolMode() const { return m_line.protocol; }
    bool setDataBits(int index); // 0 seven, 1 eight
    int dataBits() const { return m_line.dataBitsIndex; }
    bool setParity(int parity); // 0 none, 1 odd, 2 even
    int parity() const { return m_line.parity; }
    bool setStopBits(int index); // 0 one, 1 two
    int stopBits() const { return m_line.stopBitsIndex; }
    bool setTimeout(int ms); // 1..65535
    int timeout() const { return m_timeoutMs; }
    const SerialLine& line() const { return m_line; }

    // The line is a serial port (the default; setConnection chooses it) or a TCP connection to
    // a gateway or a drive's Ethernet option, carrying Modbus TCP or RTU frames as the protocol
    // mode says; the slave address goes out as the unit id. Only while the port is closed;
    // false (and nothing changed) otherwise or for a host or port that cannot be.
    bool setTcpConnection(const QString& host, int port);
    bool setSerialConnection();
    bool isTcp() const { return !m_tcpHost.isEmpty(); }
    QString tcpHost() const { return m_tcpHost; }
    int tcpPort() const { return m_tcpPort; }

    // Over TCP, the connection is made in the background: openPort() succeeds at once and
    // requests wait for it; a host that cannot be reached ends like a device that went away
    // (portLost) after at most the time-out.
    bool openPort();
    // 0 after a successful open, 48 when the port was already open, 49 when other masters
    // have the line open with other settings, another code otherwise.
    int openError() const { return m_openError; }
    // After OpenLineSettingsDiffer: the device and the settings the line is open with.
    QString lineInUseDevice() const { return m_conflictDevice; }
    const SerialLine& lineInUse() const { return m_conflictLine; }
    bool isPortOpen() const;
    // Drops every queued request, the one on the line and every undelivered result, and stops
    // all polling; definitions and buffers stay.
    void closePort();

    // Request definitions; false (and nothing changed) for a handle, slave (1..247), address,
    // count or period out of range. A definition replaces the earlier one under its handle;
    // requests already sent keep what they were sent with.
    bool defineRegisterRead(int handle, int slave, qint64 address, int count, qint64 period);
    bool defineBitRead(int handle, int slave, qint64 address, int count, qint64 period);
    bool defineRegisterBlockWrite(int handle, int slave, qint64 address, int count, qint64 period);
    bool defineBitBlockWrite(int handle, int slave, qint64 address, int count, qint64 period);
    bool defineRegisterWrite(int handle, int slave, qint64 address, qint64 period);
    bool defineBitWrite(int handle, int slave, qint64 address, qint64 period);
    bool isDefined(int handle) const;

    // Buffers by handle and position (0 = the first address). A write sends what they hold when
    // it is sent; a read fills them just before its result is reported. Out of range: 0 / false.
    qint16 registerBuffer(int handle, int position) const;
    bool setRegisterBuffer(int handle, int position, int value);
    int bitBuffer(int handle, int position) const;
    bool setBitBuffer(int handle, int position, int value);

    // False when the port is closed or the handle undefined.
    bool sendOnce(int handle);
    // The same, ahead of everything queued: it goes out as soon as the transaction on the line
    // (if any) has ended. For what must reach the drive first, such as a reference of 0.
    bool sendFirst(int handle);
    // Takes an accepted send off the queue while it still waits for the line; false when it
    // is on the line, already answered or unknown. A withdrawn send reports no result.
    bool withdraw(quint64 sendId);
    // Repeats the request every period (counted from the start of one cycle to the next) until
    // stopPolling; a cycle that falls due while the line is busy waits its turn behind what was
    // queued before it. Calling it for a handle that already polls changes nothing.
    bool startPolling(int handle);
    // A cycle already on the line still reports its result.
    void stopPolling(int handle);

    // Every accepted send gets a number of its own, so a caller can tell its results apart
    // from those of other sends under the same handle. The number of the last accepted
    // sendOnce, and inside a result handler the number of the result being delivered (0 for a
    // polled cycle and outside a handler).
    quint64 lastSendId() const { return m_lastSendId; }
    quint64 deliveringId() const { return m_deliveringId; }
    // Inside a resultError handler: sends the very request that failed again, with the data it
    // was sent with and under its number, ahead of everything queued. False for a polled cycle,
    // outside a handler, or when the port is closed.
    bool repeatDelivered();
    bool isPolling(int handle) const;

    // Requests waiting for the line (their turn on a shared one too), the one on it included.
    int pendingCount() const;
    // A request of this handle waits for the line or is on it.
    bool isPending(int handle) const;

signals:
    void resultOk(int handle);
    void resultError(int handle, int error);
    // The device went away; the port is closed and every outstanding request has reported
    // ErrorNoAnswer.
    void portLost(const QString& reason);
    // A request has gone out on the line (a traffic lamp, timing). Emitted from the event loop
    // only, never inside a call of the master.
    void requestSent(int handle);
    // Every frame that went out (outgoing) or came in, with the wall-clock time in ms; a
    // received frame is what one transaction gathered, noise included.
    void frameTraffic(bool outgoing, const QByteArray& frame, qint64 msecsSinceEpoch);
    // Bytes that belonged to no request (a late answer, a duplicate, another slave's frame)
    // and were dropped, gathered until the line fell quiet.
    void droppedTraffic(const QByteArray& bytes, qint64 msecsSinceEpoch);

private:
    friend class ModbusLine;
    struct Slot {
        quint8 slave = 1;
        ModbusPdu::Request request;
        qint64 period = 0;
        QVector<quint16> registers;
        QVector<quint8> bits;
        bool polling = false;
        bool pollQueued = false;
        bool pollBusy = false; // on the line or its result not yet delivered
        qint64 lastStartMs = 0;
        std::unique_ptr<QTimer> pollTimer;
    };
    struct Job {
        int handle = 0;
        bool poll = false;
        quint64 id = 0;
        quint8 slave = 1;
        ModbusPdu::Request request;
    };
    struct Result {
        Job job;
        bool ok = false;
        int error = 0;
        ModbusPdu::Answer answer;
    };
    // Guard: quiet after a failure before the next request. Holding: an answer is in while the
    // line is on watch, and counts once the guard has passed quiet after it.
    enum class State { Closed, Idle, Turnaround, Guard, Awaiting, Holding };

    bool define(int handle, int slave, qint64 address, int count, qint64 period, quint8 function);
    Slot* slot(int handle);
    const Slot* slot(int handle) const;
    Job snapshot(int handle, const Slot& s, bool poll) const;

    void kick();
    // Starts the next request when the line allows; pumpFromLoop is called by the event loop
    // (a timer) with nothing else under way, and may wait out a short silence in place.
    void pump();
    void pumpFromLoop();
    void pumpLine(bool fromLoop);
    // True while the line's guard after a failure, or the RTU silence before a frame, holds
    // the next request back.
    bool waitForGuard();
    bool waitForTurnaround(bool fromLoop);
    void startTransaction();
    void finish(bool ok, int error, const ModbusPdu::Answer& answer);
    void finishFromAssembler();
    void deliver();
    void armPoll(int handle);
    void enqueuePoll(int handle, bool fromEvent);
    void dropAll();

    // Called by the line: the master's turn has come, bytes came during its turn, the line
    // went away.
    void onLineTurn();
    void onLineBytes(const QByteArray& bytes);
    void onLineLost(const QString& reason);
    void onGapTimer();
    void onAnswerTimer();
    void onCapTimer();
    void onHoldTimer();
    void armHold();
    void onHeldBytes(const QByteArray& bytes);
    // Bytes outside any transaction on the line, and those dropped by this master.
    void onStaleBytes(const QByteArray& bytes);
    void dropBytes(const QByteArray& bytes);
    void flushDropped();
    // Frames of other slaves in what has been gathered; false when the transaction ended.
    bool skipForeignFrames();
    void afterFeed();
    void acceptOrHold();
    bool serialLike() const { return m_line.protocol != SerialLine::Tcp; }
    qint64 guardMicros() const;
    // Bytes that may still be waiting unannounced; false when the transaction changed meanwhile.
    bool nothingNewAfterPoll();
    qint64 sinceLastRxMicros() const;

    // The line while the port is open; the private one when a transport was given.
    std::shared_ptr<ModbusLine> m_port;
    std::shared_ptr<ModbusLine> m_privateLine;
    SerialLine m_line;
    int m_connection = 1;
    QString m_tcpHost;
    int m_tcpPort = 0;
    int m_timeoutMs = 1000;
    int m_openError = 0;
    QString m_conflictDevice;
    SerialLine m_conflictLine;

    State m_state = State::Closed;
    std::map<int, Slot> m_slots;
    std::deque<Job> m_queue;
    Job m_current;
    std::deque<Result> m_results;
    bool m_delivering = false;
    bool m_urgent = false; // a sendFirst waits for the line
    quint64 m_nextId = 0;
    quint64 m_lastSendId = 0;
    quint64 m_deliveringId = 0;
    const Result* m_delivered = nullptr;

    QElapsedTimer m_clock;
    QTimer m_kickTimer;
    QTimer m_answerTimer;
    QTimer m_gapTimer;
    QTimer m_capTimer;
    QTimer m_turnaroundTimer;
    QTimer m_guardTimer;
    QTimer m_holdTimer;
    QTimer m_dropFlushTimer;
    QByteArray m_dropped;
    QByteArray m_heldFrame; // the answer in while Holding
    QByteArray m_holdExtra; // what came after it
    qint64 m_holdDueNs = 0;
    qint64 m_turnaroundStartMs = -1;
    qint64 m_guardStartMs = -1;
};
