#include "drive_link.h"

#include "core/message_sink.h"
#include "core/process_flags.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/identification.h"
#include "link/request_numbers.h"
#include "link/tcp_failure_text.h"
#include "modbus/modbus_master.h"
#include "modbus/serial_line.h"
#include "modbus/tcp_transport.h"
#include "modbus/traffic_log.h"

#include <QEventLoop>
#include <QSettings>

namespace {
constexpr int LampPulseMs = 100;
constexpr int ShownRefreshPeriodMs = 500;

// The seven master settings as the window's store names them.
struct MasterSetting {
    const char* key;
    int (ModbusMaster::*get)() const;
    bool (ModbusMaster::*set)(int);
};
const MasterSetting masterSettings[] = {
    {"Mbaxp1.BaudRate", &ModbusMaster::baudRate, &ModbusMaster::setBaudRate},
    {"Mbaxp1.Connection", &ModbusMaster::connection, &ModbusMaster::setConnection},
    {"Mbaxp1.DataBits", &ModbusMaster::dataBits, &ModbusMaster::setDataBits},
    {"Mbaxp1.Parity", &ModbusMaster::parity, &ModbusMaster::setParity},
    {"Mbaxp1.ProtocolMode", &ModbusMaster::protocolMode, &ModbusMaster::setProtocolMode},
    {"Mbaxp1.StopBits", &ModbusMaster::stopBits, &ModbusMaster::setStopBits},
    {"Mbaxp1.Timeout", &ModbusMaster::timeout, &ModbusMaster::setTimeout},
};
const QString slaveKey = QStringLiteral("Connect_SlaveID");
// The TCP line beside them; a store without them is a serial line's.
const QString lineKey = QStringLiteral("Mbaxp1.Line");
const QString hostKey = QStringLiteral("Mbaxp1.Host");
const QString tcpPortKey = QStringLiteral("Mbaxp1.TcpPort");
const QString tcpFramingKey = QStringLiteral("Mbaxp1.TcpFraming");

// The TCP framing as the settings name it and as the master's protocol mode.
int masterFraming(int tcpFraming) {
    return tcpFraming == ConnectionSettings::ModbusTcp ? SerialLine::Tcp : SerialLine::Rtu;
}
int settingsFraming(int protocolMode) {
    return protocolMode == SerialLine::Tcp ? ConnectionSettings::ModbusTcp
                                           : ConnectionSettings::RtuOverTcp;
}

// A line the windows on it use with other settings: it stays as they have it, and the user is
// told with what ("19200, 8N1, RTU").
QString lineInUseText(const ModbusMaster& master) {
    const SerialLine& line = master.lineInUse();
    QString settings;
    if (master.isTcp()) {
        settings =
            line.protocol == SerialLine::Tcp ? QStringLiteral("Modbus TCP") : QStringLiteral("RTU");
    } else {
        static const char parityLetters[] = {'N', 'O', 'E'};
        settings = QStringLiteral("%1, %2%3%4, %5")
                       .arg(line.baud())
                       .arg(line.dataBits())
                       .arg(QLatin1Char(parityLetters[qBound(0, line.parity, 2)]))
                       .arg(line.stopBits())
                       .arg(line.protocol == SerialLine::Ascii ? QStringLiteral("ASCII")
                                                               : QStringLiteral("RTU"));
    }
    return QStringLiteral("Порт %1 уже используется другим окном с другими настройками (%2).")
        .arg(master.lineInUseDevice(), settings);
}
} // namespace

QString DriveLink::openFailureText(const ModbusMaster& master) {
    switch (master.openError()) {
    case ModbusMaster::OpenAlreadyOpen:
        return QStringLiteral("Соединение уже установлено");
    case ModbusMaster::OpenLineSettingsDiffer:
        return lineInUseText(master);
    default:
        return QStringLiteral("Не удалось установить соединение");
    }
}

DriveLink::DriveLink(const RegisterMap* map, SchemaDocument* document, SchemaType schemaType,
                     QObject* parent)
    : QObject(parent), m_map(map), m_doc(document), m_master(new ModbusMaster(this)),
      m_engine(new RequestEngine(m_master, map, document, schemaType, this)),
      m_traffic(new TrafficLog(TrafficLog::DefaultCapacity, this)) {
    m_engine->setRefreshPeriod(m_settings.refreshPeriod);
    m_traffic->attach(m_master);
    m_txTimer.setSingleShot(true);
    m_rxTimer.setSingleShot(true);
    connect(&m_txTimer, &QTimer::timeout, this, [this] {
        m_txLamp = GreenOff;
        emit lampsChanged();
    });
    connect(&m_rxTimer, &QTimer::timeout, this, [this] {
        m_rxLamp = GreenOff;
        emit lampsChanged();
    });
    connect(m_engine, &RequestEngine::txPulse, this, &DriveLink::blinkTx);
    connect(m_engine, &RequestEngine::rxPulse, this, &DriveLink::blinkRx);
    connect(m_engine, &RequestEngine::disconnectRequested, this, &DriveLink::disconnectDrive);
    connect(m_engine, &RequestEngine::closeProgressRequested, this,
            &DriveLink::closeProgressRequested);
    // A pulled adapter: whatever was outstanding has failed by now; when nothing was, the
    // link still has to drop.
    connect(m_master, &ModbusMaster::portLost, this, [this](const QString& reason) {
        if (state() == State::Offline)
            return; // already disconnected by a failed request
        QString text = state() == State::Connecting && m_master->isTcp()
                           ? tcpFailureText(reason)
                           : TcpFailureText::lostTextOf(*m_master, true, reason);
        if (text.isEmpty())
            text = QStringLiteral("Не удалось установить связь с устройством!");
        disconnectDrive();
        messages().error(text);
    });
    m_engine->setResultHandler(Request::Identification,
                               [this](int request) { identificationResult(request); });
    setState(State::Offline);
}

DriveLink::~DriveLink() {
    // Nothing may call back into a half-destroyed window.
    m_master->disconnect(this);
    m_master->closePort();
}

void DriveLink::setParameters(ParameterStore* parameters) {
    m_engine->setParameters(parameters);
}

void DriveLink::setSettings(const ConnectionSettings& settings) {
    m_settings = settings;
    m_settings.clamp();
    m_engine->setRefreshPeriod(m_settings.refreshPeriod);
}

void DriveLink::restoreSettings(const QSettings& store) {
    for (const MasterSetting& s : masterSettings) {
        const QString key = QLatin1String(s.key);
        bool ok = false;
        const int value = store.value(key).toInt(&ok);
        if (store.contains(key) && ok)
            (m_master->*s.set)(value);
    }
    ConnectionSettings settings = m_settings;
    settings.slaveAddress = store.value(slaveKey, 1).toInt();
    settings.line = store.value(lineKey, ConnectionSettings::SerialPort).toInt();
    settings.tcpHost = store.value(hostKey).toString().trimmed();
    settings.tcpPort = store.value(tcpPortKey, 502).toInt();
    settings.tcpFraming = store.value(tcpFramingKey, ConnectionSettings::ModbusTcp).toInt();
    // The stored protocol mode is the serial port's, whichever line is chosen.
    settings.protocolMode = m_master->protocolMode();
    settings.clamp();
    // The master takes the line too; the window's settings follow the master when shown.
    const bool tcp = settings.line == ConnectionSettings::Tcp &&
                     m_master->setTcpConnection(settings.tcpHost, settings.tcpPort);
    if (tcp)
        m_master->setProtocolMode(masterFraming(settings.tcpFraming));
    else
        m_master->setSerialConnection();
    setSettings(settings);
}

void DriveLink::saveSettings(QSettings& store) const {
    for (const MasterSetting& s : masterSettings)
        store.setValue(QLatin1String(s.key), (m_master->*s.get)());
    // Over TCP the master's framing is the connection's, not the serial port's.
    const bool tcp = m_master->isTcp();
    if (tcp)
        store.setValue(QStringLiteral("Mbaxp1.ProtocolMode"), m_settings.protocolMode);
    store.setValue(lineKey, tcp ? ConnectionSettings::Tcp : ConnectionSettings::SerialPort);
    // A serial master has no host: the one the dialog shows is kept for the next time.
    store.setValue(hostKey, tcp ? m_master->tcpHost() : m_settings.tcpHost);
    store.setValue(tcpPortKey, tcp ? m_master->tcpPort() : m_settings.tcpPort);
    store.setValue(tcpFramingKey,
                   tcp ? settingsFraming(m_master->protocolMode()) : m_settings.tcpFraming);
    store.setValue(slaveKey, m_settings.slaveAddress);
}

void DriveLink::loadSettingsFromMaster() {
    ConnectionSettings settings = m_settings;
    settings.port = m_master->connection();
    settings.baudIndex = m_master->baudRate();
    if (m_master->isTcp()) {
        // The master's protocol mode is the TCP framing; the serial one stays the window's.
        settings.line = ConnectionSettings::Tcp;
        settings.tcpHost = m_master->tcpHost();
        settings.tcpPort = m_master->tcpPort();
        settings.tcpFraming = settingsFraming(m_master->protocolMode());
    } else {
        settings.line = ConnectionSettings::SerialPort;
        settings.protocolMode = m_master->protocolMode();
    }
    settings.dataBits = m_master->dataBits();
    settings.parity = m_master->parity();
    settings.stopBits = m_master->stopBits();
    settings.timeout = m_master->timeout();
    settings.refreshPeriod = ShownRefreshPeriodMs;
    setSettings(settings);
}

namespace {

const struct {
    const char* text;
    Qt::GlobalColor color;
    bool bold;
} stateLooks[] = {
    {"OFFLINE", Qt::red, true}, {"CONNECTING", Qt::blue, false}, {"ONLINE", Qt::blue, false}};

} // namespace

DriveLink::State DriveLink::state() const {
    if (m_engine->isOnline())
        return State::Online;
    return m_connecting ? State::Connecting : State::Offline;
}

QString DriveLink::stateText() const {
    return QString::fromLatin1(stateLooks[static_cast<int>(state())].text);
}

Qt::GlobalColor DriveLink::stateColor() const {
    return stateLooks[static_cast<int>(state())].color;
}

bool DriveLink::stateBold() const {
    return stateLooks[static_cast<int>(state())].bold;
}

void DriveLink::setState(State state) {
    m_connecting = state == State::Connecting;
    m_engine->setOnline(state == State::Online);
    emit stateChanged();
}

void DriveLink::blinkTx() {
    m_txTimer.stop();
    m_txLamp = m_engine->txRefused() ? RedOn : GreenOn;
    m_txTimer.start(LampPulseMs);
    emit lampsChanged();
}

void DriveLink::blinkRx() {
    m_rxTimer.stop();
    m_rxLamp = m_engine->rxError() ? RedOn : GreenOn;
    m_rxTimer.start(LampPulseMs);
    emit lampsChanged();
}

bool DriveLink::beginConnect() {
    const ConnectionSettings& s = m_settings;
    // Without a host the master would stay on its serial port.
    if (s.line == ConnectionSettings::Tcp && !ConnectionSettings::isUsableHost(s.tcpHost)) {
        messages().error(QStringLiteral("Не удалось установить соединение"));
        return false;
    }
    s.applyTo(m_master);
    m_master->openPort();

    if (m_master->openError() != ModbusMaster::OpenOk) {
        messages().error(openFailureText(*m_master));
        return false;
    }
    // This link keeps talking to the drive it connected to until Disconnect.
    m_engine->setSlave(s.slaveAddress);
    m_engine->forgetRequests();
    m_engine->setTxRefused(false);
    blinkTx();
    m_engine->resetErrorCount();
    setState(State::Connecting);
    return true;
}

void DriveLink::connectDrive() {
    if (beginConnect())
        identifyWhenUp();
}

void DriveLink::connectIdentified(const QString& identification) {
    if (!beginConnect())
        return;
    const auto* tcp =
        m_master->isTcp() ? qobject_cast<const TcpTransport*>(m_master->transport()) : nullptr;
    // Nothing to go by, or the connection it came over is gone: the drive is asked as usual.
    if (identification.isEmpty() || (tcp && !tcp->isConnected())) {
        identifyWhenUp();
        return;
    }
    admit(identification);
}

void DriveLink::identifyWhenUp() {
    // A TCP connection is made in the background: the drive is asked who it is once it is up,
    // so that a host that cannot be reached ends in one message naming it and the cause.
    auto* tcp = m_master->isTcp() ? qobject_cast<TcpTransport*>(m_master->transport()) : nullptr;
    if (tcp && !tcp->isConnected()) {
        connect(tcp, &TcpTransport::connected, this, &DriveLink::lineConnected,
                Qt::UniqueConnection);
        return;
    }
    startIdentification();
}

void DriveLink::lineConnected() {
    if (state() == State::Connecting && !m_master->isPending(Request::Identification))
        startIdentification();
}

QString DriveLink::tcpFailureText(const QString& reason) const {
    const auto* tcp = qobject_cast<const TcpTransport*>(m_master->transport());
    return TcpFailureText::connectFailed(
        TcpTransport::target(m_master->tcpHost(), m_master->tcpPort()),
        tcp ? tcp->failure() : TcpTransport::Failure::Other, m_master->timeout(), reason);
}

void DriveLink::startIdentification() {
    const RegisterRow* row = m_map->findRow(QStringLiteral("SoftRelease1"));
    const bool accepted =
        row &&
        m_master->defineRegisterRead(Request::Identification, m_engine->slave(), row->addr,
                                     Identification::RegisterCount, m_engine->refreshPeriod()) &&
        m_master->sendOnce(Request::Identification);
    m_engine->setTxRefused(!accepted);
    blinkTx();
    if (accepted)
        return;
    // Without the release registers no drive can be admitted; waiting in CONNECTING for an
    // answer that was never asked for would hang the window.
    disconnectDrive();
    messages().error(Identification::noReleaseMessage());
}

void DriveLink::identificationResult(int request) {
    QVector<int> registers;
    for (int i = 0; i < Identification::RegisterCount; ++i)
        registers << m_master->registerBuffer(request, i);
    admit(Identification::text(registers));
}

void DriveLink::admit(const QString& identification) {
    m_doc->setValue(QStringLiteral("HardRelease"), identification);
    switch (Identification::check(identification, m_engine->schemaType(), m_doc->powerSize())) {
    case Identification::Result::WrongType:
        disconnectDrive();
        messages().error(Identification::wrongTypeMessage());
        return;
    case Identification::Result::WrongSize:
        disconnectDrive();
        messages().error(Identification::wrongSizeMessage());
        return;
    case Identification::Result::Match:
        break;
    }
    m_engine->setStopRequest(false);
    setState(State::Online);
    emit identified();
}

void DriveLink::disconnectDrive() {
    // A failure while the last write is awaited drops the link from inside this call.
    if (m_disconnecting)
        return;
    m_disconnecting = true;
    emit aboutToDisconnect();
    finishWrite();
    m_disconnecting = false;
    // Also when the port went away by itself: results still waiting for delivery belong to
    // the dropped link and must not be handled again.
    m_master->closePort();
    m_engine->busy().clearAll();
    m_engine->setStopRequest(true); // a running chain ends at its next step
    m_engine->setOnline(false);
    m_engine->forgetRequests();
    setState(State::Offline);
    lampsOff();
    emit closeProgressRequested();
}

void DriveLink::finishWrite() {
    // The live operations stop on their way out by writing (the cyclogram's reference 0): a
    // drive must not run on at its last reference because the port closed under that write.
    // Only writes are waited for, and not longer than the line can take to answer two.
    if (!m_master->isPortOpen() || !m_master->isPending(Request::Write))
        return;
    QEventLoop loop;
    auto done = [this, &loop] {
        if (!m_master->isPending(Request::Write))
            loop.quit();
    };
    const QMetaObject::Connection ok = connect(m_master, &ModbusMaster::resultOk, &loop, done);
    const QMetaObject::Connection failed =
        connect(m_master, &ModbusMaster::resultError, &loop, done);
    QTimer::singleShot(2 * m_master->timeout() + 500, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(ok);
    disconnect(failed);
}

void DriveLink::lampsOff() {
    m_txTimer.stop();
    m_rxTimer.stop();
    m_txLamp = GreenOff;
    m_rxLamp = GreenOff;
    emit lampsChanged();
}

bool DriveLink::isWritingImmediate() const {
    return ProcessFlags::immediateWrite();
}

void DriveLink::writeParameterNow(const QString& name) {
    m_engine->writeParameterWhenFree(name);
}

void DriveLink::shareAccess(const AccessGrant* grant) {
    m_engine->shareAccess(grant);
    emit accessLevelChanged();
}

void DriveLink::accessChanged() {
    emit accessLevelChanged();
}

void DriveLink::setAccessLevel(AccessLevel level) {
    m_engine->setAccessLevel(level);
    emit accessLevelChanged();
}
