#include "modbus_line.h"

#include "modbus_master.h"
#include "serial_transport.h"
#include "tcp_transport.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <map>

namespace {

std::map<QString, std::weak_ptr<ModbusLine>>& registry() {
    static std::map<QString, std::weak_ptr<ModbusLine>> lines;
    return lines;
}

// Two port numbers, or a port number and a link to the same device, are the same line.
QString keyOf(const QString& device, bool tcp) {
    if (tcp)
        return QStringLiteral("tcp:") + device;
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
}

ModbusLine::TransportMaker& transportMaker() {
    static ModbusLine::TransportMaker maker;
    return maker;
}

bool sameSettings(const SerialLine& a, const SerialLine& b, bool stream) {
    if (a.protocol != b.protocol)
        return false;
    // Over TCP only the framing is the line's; the rate and the rest are a gateway's business.
    return stream || (a.baudIndex == b.baudIndex && a.dataBitsIndex == b.dataBitsIndex &&
                      a.parity == b.parity && a.stopBitsIndex == b.stopBitsIndex);
}

} // namespace

ModbusLine::ModbusLine(ByteTransport* transport) : m_transport(transport) {
    m_transport->setParent(this);
    m_clock.start();
    m_grantTimer.setSingleShot(true);
    connect(&m_grantTimer, &QTimer::timeout, this, &ModbusLine::grantNext);
    connect(m_transport, &ByteTransport::readyRead, this, &ModbusLine::onReadyRead);
    connect(m_transport, &ByteTransport::lost, this, &ModbusLine::onLost);
}

ModbusLine::~ModbusLine() {
    m_transport->close();
}

std::shared_ptr<ModbusLine> ModbusLine::makePrivate(ByteTransport* transport) {
    return std::shared_ptr<ModbusLine>(new ModbusLine(transport), [](ModbusLine* line) {
        // Its last owner may let it go inside one of its own calls (a result handler closing
        // the last window): then it goes once that call has returned.
        if (line->m_callDepth > 0) {
            line->deleteLater();
            return;
        }
        delete line;
    });
}

std::shared_ptr<ModbusLine> ModbusLine::shared(const QString& device, bool tcp) {
    auto& lines = registry();
    for (auto it = lines.begin(); it != lines.end();)
        it = it->second.expired() ? lines.erase(it) : std::next(it);
    const QString key = keyOf(device, tcp);
    if (auto line = lines[key].lock())
        return line;
    ByteTransport* transport = nullptr;
    if (transportMaker())
        transport = transportMaker()(tcp);
    else if (tcp)
        transport = new TcpTransport;
    else
        transport = new SerialTransport;
    auto line = makePrivate(transport);
    line->m_key = key;
    lines[key] = line;
    return line;
}

void ModbusLine::setTransportMaker(TransportMaker maker) {
    transportMaker() = std::move(maker);
}

int ModbusLine::attach(ModbusMaster* master, const QString& device, const SerialLine& settings,
                       int connectTimeoutMs) {
    if (m_masters.empty()) {
        if (auto* tcp = qobject_cast<TcpTransport*>(m_transport))
            tcp->setConnectTimeout(connectTimeoutMs);
        const int failure = m_transport->open(device, settings);
        if (failure != ByteTransport::NoFailure)
            return failure;
        m_device = device;
        m_settings = settings;
        m_assembler.clearStream();
        m_lastRxNs = -1;
        m_rxChunks = 0;
        m_guardFromNs = -1;
        m_watchUntilNs = -1;
    } else if (!sameSettings(settings, m_settings, m_transport->isStream())) {
        return SettingsDiffer;
    }
    m_masters.push_back(master);
    return ByteTransport::NoFailure;
}

void ModbusLine::detach(ModbusMaster* master) {
    const auto it = std::find(m_masters.begin(), m_masters.end(), master);
    if (it == m_masters.end())
        return;
    m_masters.erase(it);
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), master), m_waiting.end());
    if (m_holder == master)
        release(master);
    if (m_lastHolder == master)
        m_lastHolder = nullptr;
    if (m_masters.empty()) {
        m_grantTimer.stop();
        m_transport->close();
    }
}

bool ModbusLine::isOpen() const {
    return !m_masters.empty() && m_transport->isOpen();
}

bool ModbusLine::acquire(ModbusMaster* master, bool urgent) {
    if (m_holder == master)
        return true;
    if (!m_holder && (m_waiting.empty() || m_waiting.front() == master)) {
        if (!m_waiting.empty())
            m_waiting.pop_front();
        m_holder = master;
        m_lastHolder = master;
        return true;
    }
    if (std::find(m_waiting.begin(), m_waiting.end(), master) == m_waiting.end()) {
        if (urgent)
            m_waiting.push_front(master);
        else
            m_waiting.push_back(master);
    } else if (urgent) {
        hurry(master);
    }
    if (!m_holder && !m_grantTimer.isActive())
        m_grantTimer.start(0);
    return false;
}

void ModbusLine::release(ModbusMaster* master, bool transactionEnded) {
    if (m_holder != master)
        return;
    m_holder = nullptr;
    if (m_waiting.empty())
        return;
    if (transactionEnded) {
        grantNext();
        return;
    }
    // A master closing or withdrawing is inside its caller's call: the next one starts later.
    if (!m_grantTimer.isActive())
        m_grantTimer.start(0);
}

void ModbusLine::hurry(ModbusMaster* master) {
    const auto it = std::find(m_waiting.begin(), m_waiting.end(), master);
    if (it == m_waiting.end() || it == m_waiting.begin())
        return;
    m_waiting.erase(it);
    m_waiting.push_front(master);
}

void ModbusLine::grantNext() {
    const CallGuard call(&m_callDepth);
    while (!m_holder && !m_waiting.empty()) {
        ModbusMaster* master = m_waiting.front();
        m_waiting.pop_front();
        m_holder = master;
        m_lastHolder = master;
        // It starts its transaction, or finds nothing left to send and releases the line.
        master->onLineTurn();
    }
}

void ModbusLine::onReadyRead() {
    const QByteArray bytes = m_transport->readAll();
    if (bytes.isEmpty())
        return;
    m_lastRxNs = m_clock.nsecsElapsed();
    ++m_rxChunks;
    if (!m_holder) {
        // Nobody's transaction: noise, or a late answer; it only keeps the line from being quiet.
        m_assembler.keepStale(bytes);
        if (m_lastHolder) {
            const CallGuard call(&m_callDepth);
            m_lastHolder->onStaleBytes(bytes);
        }
        return;
    }
    const CallGuard call(&m_callDepth);
    m_holder->onLineBytes(bytes);
}

void ModbusLine::startGuard(qint64 watchMs) {
    const qint64 now = m_clock.nsecsElapsed();
    m_guardFromNs = now;
    m_watchUntilNs = now + watchMs * 1000000;
}

qint64 ModbusLine::guardLeftMicros(qint64 guardMicros) {
    if (m_guardFromNs < 0)
        return 0;
    const qint64 quietSince = std::max(m_guardFromNs, m_lastRxNs);
    const qint64 left = guardMicros - (m_clock.nsecsElapsed() - quietSince) / 1000;
    if (left > 0)
        return left;
    m_guardFromNs = -1;
    return 0;
}

void ModbusLine::onLost(const QString& reason) {
    const CallGuard call(&m_callDepth);
    std::vector<QPointer<ModbusMaster>> masters(m_masters.begin(), m_masters.end());
    m_masters.clear();
    m_waiting.clear();
    m_holder = nullptr;
    m_grantTimer.stop();
    for (const QPointer<ModbusMaster>& master : masters) {
        if (master)
            master->onLineLost(reason);
    }
}
