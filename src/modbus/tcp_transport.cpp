#include "tcp_transport.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

TcpTransport::Failure failureOf(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return TcpTransport::Failure::Refused;
    case QAbstractSocket::HostNotFoundError:
        return TcpTransport::Failure::HostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return TcpTransport::Failure::TimedOut;
    case QAbstractSocket::NetworkError:
        return TcpTransport::Failure::NetworkUnreachable;
    case QAbstractSocket::RemoteHostClosedError:
        return TcpTransport::Failure::Closed;
    default:
        return TcpTransport::Failure::Other;
    }
}

} // namespace

TcpTransport::TcpTransport(QObject* parent)
    : ByteTransport(parent), m_socket(new QTcpSocket(this)) {
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        fail(Failure::TimedOut, tr("no connection within %1 ms").arg(m_connectTimeoutMs));
    });
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        // Requests are small and each waits for its answer: no reason to hold them back.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!m_pending.isEmpty()) {
            m_socket->write(m_pending);
            m_pending.clear();
        }
        emit connected();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &ByteTransport::readyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        failLater(failureOf(error), m_socket->errorString());
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        failLater(Failure::Closed, tr("the connection was closed by the other side"));
    });
}

TcpTransport::~TcpTransport() = default;

QString TcpTransport::target(const QString& host, int port) {
    const QString h =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return h + QLatin1Char(':') + QString::number(port);
}

bool TcpTransport::parseTarget(const QString& text, QString* host, int* port) {
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString h = text.left(colon);
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    else if (h.contains(QLatin1Char(':')))
        return false; // an IPv6 address needs its brackets
    bool ok = false;
    const int p = text.mid(colon + 1).toInt(&ok);
    if (h.isEmpty() || h.contains(QLatin1Char(' ')) || !ok || p < 1 || p > 65535)
        return false;
    *host = h;
    *port = p;
    return true;
}

ByteTransport::OpenFailure TcpTransport::open(const QString& device, const SerialLine&) {
    if (m_open)
        return DeviceBusy;
    QString host;
    int port = 0;
    if (!parseTarget(device, &host, &port))
        return NoSuchDevice;
    m_socket->abort();
    m_pending.clear();
    ++m_generation;
    m_failure = Failure::None;
    m_open = true;
    m_socket->connectToHost(host, quint16(port));
    m_connectTimer.start(m_connectTimeoutMs);
    return NoFailure;
}

void TcpTransport::close() {
    m_open = false;
    m_connectTimer.stop();
    m_pending.clear();
    m_socket->abort();
}

bool TcpTransport::isOpen() const {
    return m_open;
}

bool TcpTransport::isConnected() const {
    return m_open && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TcpTransport::write(const QByteArray& bytes) {
    if (!m_open)
        return false;
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        m_pending.append(bytes);
        return true;
    }
    if (m_socket->write(bytes) != bytes.size())
        return false;
    m_socket->flush();
    return true;
}

QByteArray TcpTransport::readAll() {
    return m_socket->readAll();
}

void TcpTransport::discardInput() {
    m_socket->readAll();
    // Requests still waiting for the connection were given up by now; their answers must not
    // come in place of the next one's.
    m_pending.clear();
}

void TcpTransport::failLater(Failure failure, const QString& reason) {
    // Errors and the peer's close come from the socket's own notifier; reported from the event
    // loop, so that whoever handles lost() may delete or reopen this transport, and only if
    // they still concern the connection that is open then.
    const int generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, failure, reason, generation] {
            if (generation == m_generation)
                fail(failure, reason);
        },
        Qt::QueuedConnection);
}

void TcpTransport::fail(Failure failure, const QString& reason) {
    if (!m_open)
        return;
    close();
    m_failure = failure;
    emit lost(reason);
}
