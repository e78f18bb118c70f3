#include "modbus_master.h"

#include "ascii_frame.h"
#include "mbap_frame.h"
#include "modbus_line.h"
#include "port_map.h"
#include "rtu_frame.h"
#include "tcp_transport.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <limits>

namespace {

int ceilMs(qint64 micros) {
    return micros <= 0 ? 0 : int((micros + 999) / 1000);
}

// The silence that ends an RTU frame whose length cannot be known: far longer than the
// protocol's 3.5 characters, since adapters deliver in bursts with pauses of up to ~20 ms.
constexpr int FrameGapMs = 50;

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// A sleep overshoots by the scheduler's slack (some 50 us on Linux, 100 us and more in a
// virtual machine), a good part of the 3.5-character silence at 115200 baud: sleep for all but
// the last stretch, then watch the clock. The spin is bounded by SpinNs, a few per cent of a
// core while polling flat out.
constexpr qint64 SpinNs = 150000;

// After a failed transaction on a serial-like line, how many of its time-outs the line stays on
// watch for late answers.
constexpr int WatchTimeouts = 10;

// Dropped bytes are logged as one entry once the line has been quiet this long, or at this size.
constexpr int DropFlushMs = 50;
constexpr int DropFlushBytes = 512;

// Silences shorter than this are waited without a timer (see pump).
constexpr qint64 TimerTurnaroundMicros = 2000;

void waitUntilNs(const QElapsedTimer& clock, qint64 dueNs) {
    const qint64 sleepNs = dueNs - clock.nsecsElapsed() - SpinNs;
    if (sleepNs > 0)
        QThread::usleep(static_cast<unsigned long>(sleepNs / 1000));
    while (clock.nsecsElapsed() < dueNs) {
    }
}

} // namespace

// The line's traffic, for chasing a wiring fault: QT_LOGGING_RULES="torvane.link.debug=true"
// prints every frame sent and received with its time.
Q_LOGGING_CATEGORY(lcLink, "torvane.link", QtWarningMsg)

ModbusMaster::ModbusMaster(QObject* parent) : QObject(parent) {
    connect(this, &ModbusMaster::frameTraffic, this,
            [](bool outgoing, const QByteArray& frame, qint64 msecsSinceEpoch) {
                if (!lcLink().isDebugEnabled())
                    return;
                qCDebug(lcLink).noquote() << QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch)
                                                 .toString(QStringLiteral("HH:mm:ss.zzz"))
                                          << (outgoing ? "->" : "<-") << frame.toHex(' ');
            });
    connect(this, &ModbusMaster::droppedTraffic, this,
            [](const QByteArray& bytes, qint64 msecsSinceEpoch) {
                if (!lcLink().isDebugEnabled())
                    return;
                qCDebug(lcLink).noquote() << QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch)
                                                 .toString(QStringLiteral("HH:mm:ss.zzz"))
                                          << "<- dropped" << bytes.toHex(' ');
            });
    m_clock.start();
    for (QTimer* t : {&m_kickTimer, &m_answerTimer, &m_gapTimer, &m_capTimer, &m_turnaroundTimer,
                      &m_guardTimer, &m_holdTimer, &m_dropFlushTimer}) {
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_kickTimer, &QTimer::timeout, this, &ModbusMaster::pumpFromLoop);
    connect(&m_turnaroundTimer, &QTimer::timeout, this, &ModbusMaster::pumpFromLoop);
    connect(&m_guardTimer, &QTimer::timeout, this, &ModbusMaster::pumpFromLoop);
    connect(&m_holdTimer, &QTimer::timeout, this, &ModbusMaster::onHoldTimer);
    connect(&m_dropFlushTimer, &QTimer::timeout, this, &ModbusMaster::flushDropped);
    connect(&m_answerTimer, &QTimer::timeout, this, &ModbusMaster::onAnswerTimer);
    connect(&m_gapTimer, &QTimer::timeout, this, &ModbusMaster::onGapTimer);
    connect(&m_capTimer, &QTimer::timeout, this, &ModbusMaster::onCapTimer);
}

ModbusMaster::~ModbusMaster() {
    if (m_port)
        m_port->detach(this);
}

void ModbusMaster::setTransport(ByteTransport* transport) {
    if (m_state != State::Closed || !transport)
        return;
    m_privateLine = ModbusLine::makePrivate(transport);
}

ByteTransport* ModbusMaster::transport() const {
    if (m_port)
        return m_port->transport();
    return m_privateLine ? m_privateLine->transport() : nullptr;
}

// --- settings -----------------------------------------------------------------------------------

bool ModbusMaster::setConnection(int port) {
    if (port < PortMap::FirstPort || port > PortMap::LastPort)
        return false;
    m_connection = port;
    return true;
}

bool ModbusMaster::setBaudRate(int index) {
    if (SerialLine::baudRate(index) <= 0)
        return false;
    m_line.baudIndex = index;
    return true;
}

bool ModbusMaster::setProtocolMode(int mode) {
    if (mode != SerialLine::Rtu && mode != SerialLine::Ascii && mode != SerialLine::Tcp)
        return false;
    m_line.protocol = mode;
    return true;
}

bool ModbusMaster::setDataBits(int index) {
    if (index != 0 && index != 1)
        return false;
    m_line.dataBitsIndex = index;
    return true;
}

bool ModbusMaster::setParity(int parity) {
    if (parity < 0 || parity > 2)
        return false;
    m_line.parity = parity;
    return true;
}

bool ModbusMaster::setStopBits(int index) {
    if (index != 0 && index != 1)
        return false;
    m_line.stopBitsIndex = index;
    return true;
}

bool ModbusMaster::setTimeout(int ms) {
    if (ms < 1 || ms > 0xFFFF)
        return false;
    m_timeoutMs = ms;
    return true;
}

bool ModbusMaster::setTcpConnection(const QString& host, int port) {
    QString checkedHost;
    int checkedPort = 0;
    if (m_state != State::Closed ||
        !TcpTransport::parseTarget(TcpTransport::target(host, port), &checkedHost, &checkedPort))
        return false;
    // A transport of one's own stays only when it is a stream; otherwise the shared line of
    // that target, made when opened.
    if (m_privateLine && !m_privateLine->transport()->isStream())
        m_privateLine.reset();
    m_tcpHost = checkedHost;
    m_tcpPort = checkedPort;
    return true;
}

bool ModbusMaster::setSerialConnection() {
    if (m_state != State::Closed)
        return false;
    if (isTcp())
        m_privateLine.reset();
    m_tcpHost.clear();
    m_tcpPort = 0;
    return true;
}

// --- port ---------------------------------------------------------------------------------------

bool ModbusMaster::openPort() {
    if (isPortOpen()) {
        m_openError = OpenAlreadyOpen;
        return false;
    }
    const QString device =
        isTcp() ? TcpTransport::target(m_tcpHost, m_tcpPort) : PortMap::devicePath(m_connection);
    if (device.isEmpty()) {
        m_openError = ByteTransport::NoSuchDevice;
        return false;
    }
    std::shared_ptr<ModbusLine> line =
        m_privateLine ? m_privateLine : ModbusLine::shared(device, isTcp());
    const int result = line->attach(this, device, m_line, m_timeoutMs);
    if (result == ModbusLine::SettingsDiffer) {
        m_openError = OpenLineSettingsDiffer;
        m_conflictDevice = line->device();
        m_conflictLine = line->settings();
        return false;
    }
    m_openError = result;
    if (m_openError != OpenOk)
        return false;
    m_port = line;
    m_state = State::Idle;
    return true;
}

bool ModbusMaster::isPortOpen() const {
    return m_state != State::Closed && m_port && m_port->transport()->isOpen();
}

void ModbusMaster::closePort() {
    flushDropped();
    dropAll();
    m_results.clear();
    if (m_port) {
        m_port->detach(this);
        m_port.reset();
    } else if (m_privateLine) {
        m_privateLine->transport()->close();
    }
    m_state = State::Closed;
}

void ModbusMaster::dropAll() {
    m_kickTimer.stop();
    m_answerTimer.stop();
    m_gapTimer.stop();
    m_capTimer.stop();
    m_turnaroundTimer.stop();
    m_guardTimer.stop();
    m_holdTimer.stop();
    m_dropFlushTimer.stop();
    m_dropped.clear();
    m_queue.clear();
    m_urgent = false;
    for (auto& [handle, s] : m_slots) {
        s.polling = false;
        s.pollQueued = false;
        s.pollBusy = false;
        if (s.pollTimer)
            s.pollTimer->stop();
    }
}

// --- definitions and buffers --------------------------------------------------------------------

ModbusMaster::Slot* ModbusMaster::slot(int handle) {
    auto it = m_slots.find(handle);
    return it == m_slots.end() ? nullptr : &it->second;
}

const ModbusMaster::Slot* ModbusMaster::slot(int handle) const {
    auto it = m_slots.find(handle);
    return it == m_slots.end() ? nullptr : &it->second;
}

bool ModbusMaster::define(int handle, int slave, qint64 address, int count, qint64 period,
                          quint8 function) {
    if (handle < 0 || handle > 0xFFFF || slave < 1 || slave > 247 || address < 0 ||
        address > 0xFFFF || period < 0 || period > 0x7FFFFFFF)
        return false;
    ModbusPdu::Request request;
    request.function = function;
    request.address = static_cast<quint16>(address);
    request.count = static_cast<quint16>(qBound(0, count, 0xFFFF));
    if (count < 1 || count > 0xFFFF)
        return false;
    // Validate the shape with dummy data of the right size.
    ModbusPdu::Request probe = request;
    if (ModbusPdu::isBitFunction(function))
        probe.bits.resize(count);
    else
        probe.registers.resize(count);
    if (!ModbusPdu::isValidRequest(probe))
        return false;
    Slot& s = m_slots[handle];
    s.slave = static_cast<quint8>(slave);
    s.request = request;
    s.period = period;
    if (ModbusPdu::isBitFunction(function))
        s.bits.resize(count);
    else
        s.registers.resize(count);
    return true;
}

bool ModbusMaster::defineRegisterRead(int handle, int slave, qint64 address, int count,
                                      qint64 period) {
    return define(handle, slave, address, count, period, ModbusPdu::ReadHoldingRegisters);
}

bool ModbusMaster::defineBitRead(int handle, int slave, qint64 address, int count, qint64 period) {
    return define(handle, slave, address, count, period, ModbusPdu::ReadCoils);
}

bool ModbusMaster::defineRegisterBlockWrite(int handle, int slave, qint64 address, int count,
                                            qint64 period) {
    return define(handle, slave, address, count, period, ModbusPdu::WriteMultipleRegisters);
}

bool ModbusMaster::defineBitBlockWrite(int handle, int slave, qint64 address, int count,
                                       qint64 period) {
    return define(handle, slave, address, count, period, ModbusPdu::WriteMultipleCoils);
}

bool ModbusMaster::defineRegisterWrite(int handle, int slave, qint64 address, qint64 period) {
    return define(handle, slave, address, 1, period, ModbusPdu::WriteSingleRegister);
}

bool ModbusMaster::defineBitWrite(int handle, int slave, qint64 address, qint64 period) {
    return define(handle, slave, address, 1, period, ModbusPdu::WriteSingleCoil);
}

bool ModbusMaster::isDefined(int handle) const {
    return slot(handle) != nullptr;
}

qint16 ModbusMaster::registerBuffer(int handle, int position) const {
    const Slot* s = slot(handle);
    if (!s || position < 0 || position >= s->registers.size())
        return 0;
    return static_cast<qint16>(s->registers.at(position));
}

bool ModbusMaster::setRegisterBuffer(int handle, int position, int value) {
    Slot* s = slot(handle);
    if (!s || position < 0 || position >= s->registers.size())
        return false;
    s->registers[position] = static_cast<quint16>(value & 0xFFFF);
    return true;
}

int ModbusMaster::bitBuffer(int handle, int position) const {
    const Slot* s = slot(handle);
    if (!s || position < 0 || position >= s->bits.size())
        return 0;
    return s->bits.at(position) ? 1 : 0;
}

bool ModbusMaster::setBitBuffer(int handle, int position, int value) {
    Slot* s = slot(handle);
    if (!s || position < 0 || position >= s->bits.size())
        return false;
    s->bits[position] = value != 0 ? 1 : 0;
    return true;
}

// --- sending ------------------------------------------------------------------------------------

ModbusMaster::Job ModbusMaster::snapshot(int handle, const Slot& s, bool poll) const {
    Job job;
    job.handle = handle;
    job.poll = poll;
    job.slave = s.slave;
    job.request = s.request;
    const int n = s.request.count;
    if (s.request.function == ModbusPdu::WriteMultipleRegisters ||
        s.request.function == ModbusPdu::WriteSingleRegister)
        job.request.registers = s.registers.mid(0, n);
    else if (s.request.function == ModbusPdu::WriteMultipleCoils ||
             s.request.function == ModbusPdu::WriteSingleCoil)
        job.request.bits = s.bits.mid(0, n);
    return job;
}

bool ModbusMaster::sendOnce(int handle) {
    const Slot* s = slot(handle);
    if (!s || !isPortOpen())
        return false;
    Job job = snapshot(handle, *s, false);
    job.id = ++m_nextId;
    m_lastSendId = job.id;
    m_queue.push_back(job);
    kick();
    return true;
}

bool ModbusMaster::sendFirst(int handle) {
    if (!sendOnce(handle))
        return false;
    // Rotated to the front; everything else keeps its order.
    Job job = m_queue.back();
    m_queue.pop_back();
    m_queue.push_front(job);
    // On a shared line this master's turn comes next.
    m_urgent = true;
    m_port->hurry(this);
    return true;
}

bool ModbusMaster::withdraw(quint64 sendId) {
    if (sendId == 0)
        return false;
    const auto it = std::find_if(m_queue.begin(), m_queue.end(), [sendId](const Job& job) {
        return !job.poll && job.id == sendId;
    });
    if (it == m_queue.end())
        return false;
    m_queue.erase(it);
    return true;
}

bool ModbusMaster::repeatDelivered() {
    if (!m_delivered || m_delivered->job.poll || !isPortOpen())
        return false;
    // Ahead of the queue, so a repeated write lands before writes the caller made after it.
    m_queue.push_front(m_delivered->job);
    kick();
    return true;
}

bool ModbusMaster::startPolling(int handle) {
    Slot* s = slot(handle);
    if (!s || !isPortOpen())
        return false;
    if (s->polling)
        return true;
    s->polling = true;
    if (!s->pollQueued && !s->pollBusy && !(s->pollTimer && s->pollTimer->isActive()))
        enqueuePoll(handle, false);
    return true;
}

void ModbusMaster::stopPolling(int handle) {
    Slot* s = slot(handle);
    if (!s)
        return;
    s->polling = false;
    if (s->pollTimer)
        s->pollTimer->stop();
    if (s->pollQueued) {
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (it->poll && it->handle == handle) {
                m_queue.erase(it);
                break;
            }
        }
        s->pollQueued = false;
    }
}

bool ModbusMaster::isPolling(int handle) const {
    const Slot* s = slot(handle);
    return s && s->polling;
}

int ModbusMaster::pendingCount() const {
    const bool onLine = m_state == State::Awaiting || m_state == State::Holding;
    return int(m_queue.size()) + (onLine ? 1 : 0);
}

bool ModbusMaster::isPending(int handle) const {
    if ((m_state == State::Awaiting || m_state == State::Holding) && m_current.handle == handle)
        return true;
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [handle](const Job& job) { return job.handle == handle; });
}

void ModbusMaster::enqueuePoll(int handle, bool fromEvent) {
    Slot* s = slot(handle);
    if (!s || !s->polling || s->pollQueued || s->pollBusy || !isPortOpen())
        return;
    Job job;
    job.handle = handle;
    job.poll = true; // request and data are taken when it goes on the line
    m_queue.push_back(job);
    s->pollQueued = true;
    // A cycle that falls due from a timer or a result may go out at once; the first one, queued
    // inside startPolling, waits for the event loop like every caller's request.
    if (fromEvent)
        pump();
    else
        kick();
}

void ModbusMaster::armPoll(int handle) {
    Slot* s = slot(handle);
    if (!s || !s->polling || !isPortOpen())
        return;
    const qint64 wait = s->lastStartMs + s->period - m_clock.elapsed();
    if (wait <= 0) {
        enqueuePoll(handle, true);
        return;
    }
    if (!s->pollTimer) {
        s->pollTimer = std::make_unique<QTimer>();
        s->pollTimer->setSingleShot(true);
        s->pollTimer->setTimerType(Qt::PreciseTimer);
        connect(s->pollTimer.get(), &QTimer::timeout, this,
                [this, handle] { enqueuePoll(handle, true); });
    }
    s->pollTimer->start(int(wait));
}

void ModbusMaster::kick() {
    // Requests start from the event loop, never inside the caller's own call, so that nothing
    // is reported while the caller is still setting up.
    if (m_state == State::Idle && !m_kickTimer.isActive())
        m_kickTimer.start(0);
}

qint64 ModbusMaster::sinceLastRxMicros() const {
    if (m_port->lastRxNs() < 0)
        return std::numeric_limits<qint64>::max() / 2;
    return (m_port->clock().nsecsElapsed() - m_port->lastRxNs()) / 1000;
}

void ModbusMaster::onLineTurn() {
    pump();
}

void ModbusMaster::pump() {
    pumpLine(false);
}

void ModbusMaster::pumpFromLoop() {
    pumpLine(true);
}

void ModbusMaster::pumpLine(bool fromLoop) {
    if (m_state == State::Turnaround || m_state == State::Guard)
        m_state = State::Idle;
    if (m_state != State::Idle)
        return;
    if (m_queue.empty()) {
        m_port->release(this);
        return;
    }
    if (!m_port->acquire(this, m_urgent))
        return; // pumped again when its turn comes
    if (waitForGuard())
        return;
    if (waitForTurnaround(fromLoop))
        return;
    m_turnaroundStartMs = -1;
    startTransaction();
}

bool ModbusMaster::waitForTurnaround(bool fromLoop) {
    if (m_line.protocol == SerialLine::Rtu && !m_port->transport()->isStream()) {
        // The line must have been quiet for 3.5 characters before a frame starts. A line that
        // never falls quiet does not hold the queue up beyond one time-out.
        const qint64 left = m_line.t35Micros() - sinceLastRxMicros();
        if (left > 0) {
            if (m_turnaroundStartMs < 0)
                m_turnaroundStartMs = m_clock.elapsed();
            if (m_clock.elapsed() - m_turnaroundStartMs < m_timeoutMs) {
                // A long silence through a timer, in whole milliseconds; the rest, and the
                // whole of a short one (above 19200 baud it is 1.75 ms), is waited here on the
                // clock that timed the last byte. A timer wakes late, and a timer followed by
                // a wait for the fraction it cannot do wakes late twice: at high rates that
                // would hold up every frame by a good part of a millisecond. Only from the
                // event loop, though: a result being handled, or another master's, may still
                // put a request ahead (a repeat, Stop's safe state), so from there even a short
                // silence waits for the next turn of the loop.
                if (left >= TimerTurnaroundMicros || !fromLoop) {
                    m_state = State::Turnaround;
                    m_turnaroundTimer.start(left >= TimerTurnaroundMicros ? int(left / 1000) : 0);
                    return true;
                }
                waitUntilNs(m_port->clock(), m_port->lastRxNs() + m_line.t35Micros() * 1000);
            }
        }
    }
    return false;
}

bool ModbusMaster::waitForGuard() {
    if (m_port->guardPending()) {
        // The answer of a failed request may still be on its way: it must not meet the next.
        // A line that never falls quiet holds the queue up no longer than one time-out.
        const qint64 left = m_port->guardLeftMicros(guardMicros());
        if (m_guardStartMs < 0)
            m_guardStartMs = m_clock.elapsed();
        if (left > 0 && m_clock.elapsed() - m_guardStartMs < m_timeoutMs) {
            m_state = State::Guard;
            m_guardTimer.start(ceilMs(left));
            return true;
        }
        m_port->endGuard();
    }
    m_guardStartMs = -1;
    return false;
}

void ModbusMaster::startTransaction() {
    Job job = m_queue.front();
    m_queue.pop_front();
    if (job.poll) {
        Slot* s = slot(job.handle);
        if (!s) // cannot happen: slots are never removed
            return;
        s->pollQueued = false;
        s->pollBusy = true;
        s->lastStartMs = m_clock.elapsed();
        job = snapshot(job.handle, *s, true);
    }
    m_current = job;
    m_urgent = false;
    const QByteArray pdu = ModbusPdu::encodeRequest(job.request);
    const quint16 transaction = m_port->nextTransaction();
    QByteArray frame;
    switch (m_line.protocol) {
    case SerialLine::Ascii:
        frame = AsciiFrame::encode(job.slave, pdu);
        break;
    case SerialLine::Tcp:
        frame = MbapFrame::encode(transaction, job.slave, pdu);
        break;
    default:
        frame = RtuFrame::encode(job.slave, pdu);
        break;
    }
    m_port->assembler().reset(m_line.protocol, job.slave, job.request, transaction);
    m_state = State::Awaiting;
    // A late answer is sorted out by its transaction id where there is one; elsewhere it must
    // not be taken for the answer to this request.
    if (serialLike()) {
        const QByteArray leftover = m_port->transport()->readAll();
        if (!leftover.isEmpty())
            dropBytes(leftover);
        m_port->transport()->discardInput();
    }
    flushDropped();
    if (!m_port->transport()->write(frame)) {
        finish(false, ErrorNoAnswer, {});
        return;
    }
    emit frameTraffic(true, frame, nowMs());
    // The time-out runs from the moment the request has left the line. However the bytes
    // come, a transaction never outlasts the time-out plus the longest answer's wire time: a
    // line that keeps talking (a second master on the pair) cannot hold the link.
    const qint64 requestWire = m_line.charsMicros(int(frame.size()));
    m_answerTimer.start(m_timeoutMs + ceilMs(requestWire));
    m_capTimer.start(
        m_timeoutMs +
        ceilMs(requestWire + m_line.charsMicros(AnswerAssembler::longestFrame(m_line.protocol))));
    emit requestSent(job.handle);
}

void ModbusMaster::onLineBytes(const QByteArray& bytes) {
    AnswerAssembler& assembler = m_port->assembler();
    if (m_state == State::Holding) {
        onHeldBytes(bytes);
        return;
    }
    if (m_state != State::Awaiting) {
        // Late or unsolicited bytes belong to nothing; they only keep the line from being quiet.
        assembler.keepStale(bytes);
        onStaleBytes(bytes);
        if (m_state == State::Turnaround)
            pump();
        return;
    }
    assembler.feed(bytes);
    afterFeed();
}

void ModbusMaster::afterFeed() {
    AnswerAssembler& assembler = m_port->assembler();
    // Another slave's frames are not answers: the time-out still runs for this one.
    for (QByteArray foreign = assembler.takeForeign(); !foreign.isEmpty();
         foreign = assembler.takeForeign())
        dropBytes(foreign);
    if (assembler.isComplete()) {
        acceptOrHold();
        return;
    }
    if (m_line.protocol == SerialLine::Rtu && assembler.receivedAnything() &&
        !assembler.lengthKnown())
        m_gapTimer.start(qMax(FrameGapMs, 2 * ceilMs(m_line.t35Micros())));
}

void ModbusMaster::acceptOrHold() {
    if (!serialLike()) {
        finishFromAssembler();
        return;
    }
    m_answerTimer.stop();
    m_gapTimer.stop();
    m_capTimer.stop();
    m_state = State::Holding;
    m_heldFrame = m_port->assembler().frame();
    m_holdExtra.clear();
    armHold();
    const QByteArray rest = m_port->assembler().takeRest();
    if (!rest.isEmpty())
        onHeldBytes(rest);
}

void ModbusMaster::armHold() {
    // On a clean line 1.5 characters, the pause that would have split a frame: bytes closer
    // behind the answer came with it, as two frames handed over together do; the rest of the
    // silence before the next RTU frame passes while the result is handled. On watch the
    // whole guard. Counted from the last byte.
    const qint64 holdNs = (m_port->onWatch() ? guardMicros() : m_line.t15Micros()) * 1000;
    m_holdDueNs = m_port->lastRxNs() + holdNs;
    const qint64 leftMicros = (m_holdDueNs - m_port->clock().nsecsElapsed()) / 1000;
    m_holdTimer.start(leftMicros >= TimerTurnaroundMicros ? int(leftMicros / 1000) : 0);
}

void ModbusMaster::onHeldBytes(const QByteArray& bytes) {
    m_holdExtra.append(bytes);
    if (m_heldFrame.startsWith(m_holdExtra)) {
        // The same answer once more (a gateway or an adapter that repeats): nothing is in
        // doubt, whichever copy was this request's.
        if (m_holdExtra.size() == m_heldFrame.size()) {
            dropBytes(m_holdExtra);
            m_holdExtra.clear();
        }
        armHold();
        return;
    }
    // Another frame right after the answer: a late one and the real one back to back. Which
    // of them is this request's cannot be told.
    emit frameTraffic(false, m_heldFrame, nowMs());
    dropBytes(m_holdExtra);
    m_holdExtra.clear();
    finish(false, ErrorCorrupted, {});
}

void ModbusMaster::onHoldTimer() {
    if (m_state != State::Holding)
        return;
    const QElapsedTimer& clock = m_port->clock();
    if (m_holdDueNs - clock.nsecsElapsed() > TimerTurnaroundMicros * 1000) {
        m_holdTimer.start(int((m_holdDueNs - clock.nsecsElapsed()) / 1000000));
        return;
    }
    waitUntilNs(clock, m_holdDueNs);
    const QPointer<ModbusMaster> self(this);
    m_port->transport()->pollInput();
    if (!self || m_state != State::Holding || m_holdDueNs > clock.nsecsElapsed())
        return; // voided, or held on by a repeat
    if (!m_holdExtra.isEmpty())
        dropBytes(m_holdExtra); // the start of a repeat that never ended
    m_holdExtra.clear();
    finishFromAssembler();
}

qint64 ModbusMaster::guardMicros() const {
    return m_line.lateGuardMicros(m_port && m_port->transport()->isStream());
}

void ModbusMaster::onStaleBytes(const QByteArray& bytes) {
    if (!serialLike() || !m_port)
        return;
    dropBytes(bytes);
    // Something answers that nobody asked: what comes next is in doubt as after a failure.
    m_port->startGuard(qint64(WatchTimeouts) * m_timeoutMs);
}

void ModbusMaster::dropBytes(const QByteArray& bytes) {
    m_dropped.append(bytes);
    if (m_dropped.size() >= DropFlushBytes)
        flushDropped();
    else
        m_dropFlushTimer.start(DropFlushMs);
}

void ModbusMaster::flushDropped() {
    m_dropFlushTimer.stop();
    if (m_dropped.isEmpty())
        return;
    const QByteArray bytes = m_dropped;
    m_dropped.clear();
    emit droppedTraffic(bytes, nowMs());
}

void ModbusMaster::finishFromAssembler() {
    m_heldFrame.clear();
    const ModbusPdu::Answer answer = m_port->assembler().result();
    emit frameTraffic(false, m_port->assembler().frame(), nowMs());
    switch (answer.status) {
    case ModbusPdu::Answer::Ok:
        finish(true, 0, answer);
        break;
    case ModbusPdu::Answer::Exception:
        finish(false, answer.exception, answer);
        break;
    case ModbusPdu::Answer::Corrupted:
        finish(false, ErrorCorrupted, answer);
        break;
    }
}

bool ModbusMaster::nothingNewAfterPoll() {
    const std::shared_ptr<ModbusLine> line = m_port;
    const quint64 chunks = line->rxChunks();
    const QPointer<ModbusMaster> self(this);
    line->transport()->pollInput(); // bytes merely waiting for the event loop are no silence
    return self && m_state == State::Awaiting && line->rxChunks() == chunks;
}

void ModbusMaster::onGapTimer() {
    if (m_state != State::Awaiting || !nothingNewAfterPoll() || m_port->assembler().lengthKnown())
        return;
    // Another slave's frame of a function we did not ask for ends only here.
    const QByteArray foreign = m_port->assembler().takeForeign();
    if (!foreign.isEmpty()) {
        dropBytes(foreign);
        afterFeed();
        return;
    }
    // A long silence after bytes that make no frame of ours: whatever it was has ended.
    emit frameTraffic(false, m_port->assembler().frame(), nowMs());
    finish(false, ErrorCorrupted, {});
}

void ModbusMaster::onAnswerTimer() {
    if (m_state != State::Awaiting)
        return;
    const QPointer<ModbusMaster> self(this);
    m_port->transport()->pollInput();
    if (!self || m_state != State::Awaiting)
        return;
    // An answer under way may take its wire time, up to the transaction's cap.
    if (!m_port->assembler().receivedAnything())
        finish(false, ErrorNoAnswer, {});
}

void ModbusMaster::onCapTimer() {
    if (m_state != State::Awaiting)
        return;
    const QPointer<ModbusMaster> self(this);
    m_port->transport()->pollInput();
    if (!self || m_state != State::Awaiting)
        return;
    const AnswerAssembler& assembler = m_port->assembler();
    if (assembler.receivedAnything())
        emit frameTraffic(false, assembler.frame(), nowMs());
    finish(false, assembler.receivedAnything() ? ErrorCorrupted : ErrorNoAnswer, {});
}

void ModbusMaster::finish(bool ok, int error, const ModbusPdu::Answer& answer) {
    m_answerTimer.stop();
    m_gapTimer.stop();
    m_capTimer.stop();
    m_holdTimer.stop();
    flushDropped(); // the log shows what this transaction dropped before its result
    if (!ok && serialLike() && (error == ErrorNoAnswer || error == ErrorCorrupted))
        m_port->startGuard(qint64(WatchTimeouts) * m_timeoutMs);
    Result r;
    r.job = m_current;
    r.ok = ok;
    r.error = ok ? 0 : error;
    if (ok)
        r.answer = answer;
    m_results.push_back(r);
    m_state = State::Idle;
    // The next master waiting has its turn, and this one queues again behind it; what must go
    // first (sendFirst) keeps the line instead.
    if (!m_urgent)
        m_port->release(this, true);
    const QPointer<ModbusMaster> self(this);
    // The next request may go out while this result is being handled; after a failure the
    // handler comes first, since it may repeat the request ahead of everything queued.
    if (ok)
        pump();
    if (!self)
        return;
    deliver();
    if (self && !ok)
        kick();
}

// Every way a transaction can end meets here, each guarded against re-entry by a handler.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void ModbusMaster::deliver() {
    if (m_delivering)
        return;
    m_delivering = true;
    const QPointer<ModbusMaster> self(this);
    while (!m_results.empty()) {
        const Result r = m_results.front();
        m_results.pop_front();
        const int handle = r.job.handle;
        Slot* s = slot(handle);
        if (s && r.ok) {
            if (!r.answer.registers.isEmpty()) {
                if (s->registers.size() < r.answer.registers.size())
                    s->registers.resize(r.answer.registers.size());
                std::copy(r.answer.registers.begin(), r.answer.registers.end(),
                          s->registers.begin());
            }
            if (!r.answer.bits.isEmpty()) {
                if (s->bits.size() < r.answer.bits.size())
                    s->bits.resize(r.answer.bits.size());
                std::copy(r.answer.bits.begin(), r.answer.bits.end(), s->bits.begin());
            }
        }
        m_delivered = &r;
        m_deliveringId = r.job.poll ? 0 : r.job.id;
        if (r.ok)
            emit resultOk(handle);
        else
            emit resultError(handle, r.error);
        if (!self)
            return;
        m_delivered = nullptr;
        m_deliveringId = 0;
        if (r.job.poll) {
            if (Slot* p = slot(handle)) {
                p->pollBusy = false;
                armPoll(handle);
            }
        }
    }
    m_delivering = false;
}

void ModbusMaster::onLineLost(const QString& reason) {
    if (m_state == State::Closed)
        return;
    // The line has closed and let go of every master. It stays this master's until the loss
    // is reported, so that a handler can still ask its transport why (a TCP connection's cause).
    const std::shared_ptr<ModbusLine> lost = m_port;
    // Everything that was waiting for the line will never be answered.
    std::deque<Job> orphans;
    if (m_state == State::Awaiting || m_state == State::Holding)
        orphans.push_back(m_current);
    for (const Job& job : m_queue)
        orphans.push_back(job);
    dropAll();
    m_state = State::Closed;
    for (const Job& job : orphans) {
        Result r;
        r.job = job;
        r.error = ErrorNoAnswer;
        m_results.push_back(r);
    }
    const QPointer<ModbusMaster> self(this);
    deliver();
    if (!self)
        return;
    emit portLost(reason);
    if (self && m_port == lost)
        m_port.reset();
}
