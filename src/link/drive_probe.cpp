#include "drive_probe.h"

#include "core/program_folder.h"
#include "core/register_map.h"
#include "link/console_interrupt.h"
#include "link/drive_link.h"
#include "link/identification.h"
#include "link/request_engine.h"
#include "link/request_numbers.h"
#include "link/tcp_failure_text.h"
#include "modbus/modbus_master.h"
#include "modbus/tcp_transport.h"

#include <QEventLoop>
#include <QTimer>

DriveProbe::DriveProbe(const LineOptions& line) : m_line(line) {}

DriveProbe::~DriveProbe() {
    if (m_master)
        m_master->closePort();
}

int DriveProbe::identificationRegister(QString* error) {
    RegisterMap map;
    return identificationRegister(&map, error);
}

int DriveProbe::identificationRegister(RegisterMap* map, QString* error) {
    const QString mapPath = ProgramFolder::sysFile(QStringLiteral("Com_Param_Table.xml"));
    const RegisterRow* row =
        map->load(mapPath) ? map->findRow(QStringLiteral("SoftRelease1")) : nullptr;
    if (!row) {
        *error = Identification::noReleaseMessage();
        return -1;
    }
    return row->addr;
}

bool DriveProbe::open(QString* error) {
    m_address = identificationRegister(&m_map, error);
    if (m_address < 0)
        return false;
    m_line.applyDevice();
    const ConnectionSettings& s = m_line.settings;
    m_master = std::make_unique<ModbusMaster>();
    s.applyTo(m_master.get());
    if (!m_master->openPort()) {
        // The window's own words.
        *error = DriveLink::openFailureText(*m_master);
        return false;
    }
    return true;
}

DriveProbe::Identity DriveProbe::identify(int address, int tries) {
    Identity none;
    if (!m_master || !m_master->defineRegisterRead(Request::Identification, address, m_address,
                                                   Identification::RegisterCount, 1000))
        return none;
    // A connection that fails says why; the master's failed results come first. The connection
    // is cut on every way out, before lost goes out of scope.
    QString lost;
    const QMetaObject::Connection lostConnection = QObject::connect(
        m_master.get(), &ModbusMaster::portLost, m_master.get(), [&](const QString& reason) {
            lost = connectFailureText(reason); // clazy:exclude=lambda-in-connect
        });
    ConsoleInterrupt* interrupt = ConsoleInterrupt::current();
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (interrupt && interrupt->isInterrupted())
            break;
        bool sent = false;
        const int error = askOnce(&sent);
        if (!sent)
            break; // the port went away
        if (error == 0) {
            QObject::disconnect(lostConnection);
            return identityRead();
        }
        // The drive answered with an exception: it is there, and says why it will not tell.
        const bool exception =
            error != ModbusMaster::ErrorNoAnswer && error != ModbusMaster::ErrorCorrupted;
        if (exception)
            none.failure = RequestEngine::errorText(error);
        if ((exception && RequestEngine::isRefusalError(error)) || !lost.isEmpty())
            break;
    }
    QObject::disconnect(lostConnection);
    if (!lost.isEmpty())
        none.failure = lost;
    if (interrupt && interrupt->isInterrupted())
        none.interrupted = true;
    return none;
}

QString DriveProbe::connectFailureText(const QString& reason) const {
    if (!m_master->isTcp())
        return {};
    const auto* tcp = qobject_cast<const TcpTransport*>(m_master->transport());
    return TcpFailureText::connectFailed(
        TcpTransport::target(m_master->tcpHost(), m_master->tcpPort()),
        tcp ? tcp->failure() : TcpTransport::Failure::Other, m_master->timeout(), reason);
}

DriveProbe::Identity DriveProbe::identityRead() const {
    QVector<int> registers;
    for (int i = 0; i < Identification::RegisterCount; ++i)
        registers << (m_master->registerBuffer(Request::Identification, i) & 0xFFFF);
    Identity identity = parse(Identification::text(registers));
    identity.answered = true;
    return identity;
}

int DriveProbe::askOnce(bool* sent) {
    *sent = m_master->sendOnce(Request::Identification);
    if (!*sent)
        return ModbusMaster::ErrorNoAnswer;
    // The loop's exit code carries the answer, so nothing outlives the wait.
    QEventLoop loop;
    QObject::connect(m_master.get(), &ModbusMaster::resultOk, &loop, [&loop](int handle) {
        loop.exit(handle == Request::Identification ? 0 : int(ModbusMaster::ErrorNoAnswer));
    });
    QObject::connect(m_master.get(), &ModbusMaster::resultError, &loop,
                     [&loop](int, int e) { loop.exit(e); });
    // Every accepted send reports a result; the guard only keeps a broken line from holding
    // the command for ever.
    QTimer::singleShot(m_master->timeout() * 3 + 2000, &loop,
                       [&loop] { loop.exit(ModbusMaster::ErrorNoAnswer); });
    return loop.exec();
}

QString DriveProbe::unknownReason(const Identity& identity) {
    if (identity.type == SchemaType::Unknown)
        return QStringLiteral("Неизвестный тип ПЧ \"%1\"").arg(identity.text.left(3));
    if (identity.powerSize == 0)
        return QStringLiteral("Неизвестный типоразмер \"%1\" для %2")
            .arg(identity.text.mid(4, 3), SchemaTypes::shortName(identity.type));
    return {};
}

DriveProbe::Identity DriveProbe::parse(const QString& text) {
    Identity identity;
    identity.text = text;
    // The same places the link's check reads: type, then size code, then the firmware.
    for (SchemaType type : SchemaTypes::creatable) {
        if (text.left(3) == SchemaTypes::shortName(type))
            identity.type = type;
    }
    const int sizes = SchemaTypes::powerSizes(identity.type).size();
    for (int size = 1; size <= sizes; ++size) {
        const QString code = SchemaTypes::sizeCode(identity.type, size);
        if (!code.isEmpty() && text.mid(4, 3) == code)
            identity.powerSize = size;
    }
    identity.firmware = text.section(QLatin1Char('-'), 2);
    return identity;
}
