#include "tcp_endpoint.h"

#include "line_endpoint.h"

#include "modbus/mbap_frame.h"
#include "modbus/modbus_pdu.h"
#include "modbus/rtu_frame.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

// Units by which a Modbus TCP client reaches the device at the IP address itself.
bool isDirectUnit(quint8 unit) {
    return unit == 0 || unit == 255;
}

} // namespace

TcpEndpoint::TcpEndpoint(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &TcpEndpoint::takeClients);
}

TcpEndpoint::~TcpEndpoint() = default;

bool TcpEndpoint::listen(int port, bool modbusTcp, QString* error) {
    m_modbusTcp = modbusTcp;
    if (!m_server->listen(QHostAddress::LocalHost, quint16(port))) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                     .arg(port)
                     .arg(m_server->errorString());
        return false;
    }
    return true;
}

int TcpEndpoint::port() const {
    return m_server->serverPort();
}

void TcpEndpoint::takeClients() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto client = std::make_unique<Client>();
        client->socket = socket;
        if (!m_modbusTcp) {
            client->gap = new QTimer(this);
            client->gap->setSingleShot(true);
            client->gap->setTimerType(Qt::PreciseTimer);
            connect(client->gap, &QTimer::timeout, this, [this, socket] {
                Client* c = clientOf(socket);
                if (!c || c->buffer.isEmpty())
                    return;
                // Whatever it is, the pause ends it, as silence ends a frame on the line.
                const QByteArray rest = c->buffer;
                c->buffer.clear();
                handOver(c, rest, c->lastAtNs);
                emit frameEnded();
            });
        }
        m_clients.push_back(std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (Client* c = clientOf(socket))
                onData(c);
        });
        // Dropped once the call that saw it go has returned: that call may still hold it.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            QTimer::singleShot(0, this, [this, socket] { dropClient(socket); });
        });
        if (socket->bytesAvailable() > 0)
            onData(m_clients.back().get());
    }
}

TcpEndpoint::Client* TcpEndpoint::clientOf(QTcpSocket* socket) {
    for (const auto& c : m_clients) {
        if (c->socket == socket)
            return c.get();
    }
    return nullptr;
}

void TcpEndpoint::dropClient(QTcpSocket* socket) {
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                 [socket](const auto& c) { return c->socket == socket; });
    if (it == m_clients.end())
        return;
    delete (*it)->gap;
    m_clients.erase(it);
    socket->deleteLater();
}

void TcpEndpoint::onData(Client* client) {
    if (!client->socket)
        return;
    const qint64 at = LineEndpoint::nowNs();
    client->buffer.append(client->socket->readAll());
    client->lastAtNs = at;
    if (m_modbusTcp)
        framesOfModbusTcp(client, at);
    else
        framesOfRtu(client, at);
}

void TcpEndpoint::framesOfModbusTcp(Client* client, qint64 at) {
    MbapFrame::Header header;
    while (MbapFrame::readHeader(client->buffer, &header)) {
        if (header.length < 2 || header.length > MbapFrame::MaxSize - MbapFrame::HeaderSize + 1) {
            // No length to frame by: nothing after it can be found; a gateway closes such a
            // connection.
            client->buffer.clear();
            client->socket->abort();
            return;
        }
        const int size = MbapFrame::frameSize(header);
        if (client->buffer.size() < size)
            return;
        if (header.protocol != 0) {
            // Not Modbus: the frame is dropped, the connection and what follows stay.
            client->buffer.remove(0, size);
            continue;
        }
        m_header = client->buffer.left(MbapFrame::HeaderSize);
        m_servedAddress = isDirectUnit(header.unit) ? m_directAddress : header.unit;
        const QByteArray pdu =
            client->buffer.mid(MbapFrame::HeaderSize, size - MbapFrame::HeaderSize);
        client->buffer.remove(0, size);
        // Answers are sent from within this call (sendAt), under this request's header.
        handOver(client, RtuFrame::encode(m_servedAddress, pdu), at);
        m_header.clear();
        if (!client->socket)
            return;
    }
}

void TcpEndpoint::framesOfRtu(Client* client, qint64 at) {
    // Each client's requests reach the drive whole, so that two clients' bytes never mix in
    // one frame: a request of a known function by its length, anything else after a pause.
    while (!client->buffer.isEmpty()) {
        const int pduLength = ModbusPdu::requestLength(client->buffer.mid(1));
        const int frameLength = 1 + pduLength + 2;
        if (pduLength <= 0 || client->buffer.size() < frameLength)
            break;
        const QByteArray frame = client->buffer.left(frameLength);
        client->buffer.remove(0, frameLength);
        handOver(client, frame, at);
    }
    if (client->buffer.isEmpty())
        client->gap->stop();
    else
        client->gap->start(m_frameGapMs);
}

void TcpEndpoint::handOver(Client* client, const QByteArray& rtu, qint64 at) {
    m_current = client->socket;
    emit received(rtu, at);
}

void TcpEndpoint::sendAt(qint64 dueNs, const QByteArray& bytes) {
    if (!m_current)
        return;
    QByteArray out = bytes;
    if (m_modbusTcp) {
        if (m_header.isEmpty() || bytes.size() < 2)
            return; // no request to answer, or nothing a header can carry
        // The drive's RTU answer under the request's transaction id and unit: unit, then the
        // PDU (a spoiled answer keeps its spoiled bytes, without a check sum, and an answer
        // from another address shows that address).
        MbapFrame::Header h;
        MbapFrame::readHeader(m_header, &h);
        const quint8 from = quint8(bytes.at(0));
        const quint8 unit = from == m_servedAddress ? h.unit : from;
        const QByteArray pdu = bytes.size() > 3 ? bytes.mid(1, bytes.size() - 3) : bytes.mid(1);
        out = MbapFrame::encode(h.transaction, unit, pdu);
    }
    const qint64 waitNs = dueNs - LineEndpoint::nowNs();
    const QPointer<QTcpSocket> client = m_current;
    if (waitNs <= 0) {
        send(client, out);
        return;
    }
    QTimer::singleShot(int((waitNs + 999999) / 1000000), Qt::PreciseTimer, this,
                       [this, client, out] { send(client, out); });
}

void TcpEndpoint::send(const QPointer<QTcpSocket>& client, const QByteArray& bytes) {
    if (client && client->state() == QAbstractSocket::ConnectedState)
        client->write(bytes);
}
