#include "tcp_endpoint.h"

#include "line_endpoint.h"

#include "link/modbus/mbap_frame.h"
#include "link/modbus/rtu_frame.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

TcpEndpoint::TcpEndpoint(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        if (!m_client)
            takeNextClient();
    });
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

void TcpEndpoint::takeNextClient() {
    m_client = m_server->nextPendingConnection();
    m_buffer.clear();
    if (!m_client)
        return;
    emit clientChanged();
    QTcpSocket* client = m_client;
    connect(client, &QTcpSocket::readyRead, this, &TcpEndpoint::onData);
    connect(client, &QTcpSocket::disconnected, this, [this, client] {
        client->deleteLater();
        if (client == m_client) {
            m_client = nullptr;
            takeNextClient();
        }
    });
    if (client->bytesAvailable() > 0)
        onData();
}

void TcpEndpoint::onData() {
    if (!m_client)
        return;
    const qint64 at = LineEndpoint::nowNs();
    const QByteArray bytes = m_client->readAll();
    if (!m_modbusTcp) {
        emit received(bytes, at);
        return;
    }
    m_buffer.append(bytes);
    MbapFrame::Header header;
    while (MbapFrame::readHeader(m_buffer, &header)) {
        if (!MbapFrame::isPlausible(header)) {
            // Nothing after it can be framed; a gateway closes such a connection.
            m_buffer.clear();
            m_client->abort();
            return;
        }
        const int size = MbapFrame::frameSize(header);
        if (m_buffer.size() < size)
            return;
        m_header = m_buffer.left(MbapFrame::HeaderSize);
        const QByteArray pdu = m_buffer.mid(MbapFrame::HeaderSize, size - MbapFrame::HeaderSize);
        m_buffer.remove(0, size);
        // Answers are sent from within this call (sendAt), under this request's header.
        emit received(RtuFrame::encode(header.unit, pdu), at);
        m_header.clear();
    }
}

void TcpEndpoint::sendAt(qint64 dueNs, const QByteArray& bytes) {
    if (!m_client)
        return;
    QByteArray out = bytes;
    if (m_modbusTcp) {
        if (m_header.isEmpty() || bytes.size() < 2)
            return; // no request to answer, or nothing a header can carry
        // The drive's RTU answer under the request's transaction id: unit, then the PDU (a
        // spoiled answer keeps its spoiled bytes, without a check sum).
        MbapFrame::Header h;
        MbapFrame::readHeader(m_header, &h);
        const QByteArray pdu = bytes.size() > 3 ? bytes.mid(1, bytes.size() - 3) : bytes.mid(1);
        out = MbapFrame::encode(h.transaction, quint8(bytes.at(0)), pdu);
    }
    const qint64 waitNs = dueNs - LineEndpoint::nowNs();
    const QPointer<QTcpSocket> client = m_client;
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
