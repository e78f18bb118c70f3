#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>

class QTcpServer;
class QTcpSocket;

// The simulator's end of a TCP connection on 127.0.0.1, as a gateway or a drive's Ethernet
// option offers it. Clients are served in turn: one connection at a time, the next once it has
// closed. The drive behind it always speaks RTU: in Modbus TCP framing each request's header is
// taken off and the RTU frame made of it is passed on, and each answer goes back under the
// header of the request it answers; RTU over TCP passes the bytes as they are.
class TcpEndpoint : public QObject {
    Q_OBJECT
public:
    explicit TcpEndpoint(QObject* parent = nullptr);
    ~TcpEndpoint() override;

    // port 0: any free port (see port()).
    bool listen(int port, bool modbusTcp, QString* error);
    int port() const;

    // Sends the answer once the monotonic clock (LineEndpoint::nowNs) reaches dueNs, to the
    // client that asked; dropped when that one has gone meanwhile.
    void sendAt(qint64 dueNs, const QByteArray& bytes);

signals:
    void received(const QByteArray& bytes, qint64 atNs);
    // A new client: whatever the last one left half-sent is no request.
    void clientChanged();

private:
    void takeNextClient();
    void onData();
    void send(const QPointer<QTcpSocket>& client, const QByteArray& bytes);

    QTcpServer* m_server;
    QPointer<QTcpSocket> m_client;
    bool m_modbusTcp = false;
    QByteArray m_buffer;
    // Modbus TCP: the header of the request being answered, valid while it is handed on.
    QByteArray m_header;
};
