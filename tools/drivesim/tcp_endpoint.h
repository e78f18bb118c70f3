#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;

// The simulator's end of TCP connections on 127.0.0.1, as a gateway or a drive's Ethernet
// option offers them. Every client is served at once, each answer going back to the client
// that asked. The drive behind it always speaks RTU: in Modbus TCP framing each request's
// header is taken off and the RTU frame made of it is passed on, and each answer goes back
// under the header of the request it answers; RTU over TCP passes the bytes as they are.
//
// Modbus TCP reaches the drive by its IP address: unit id 255 and unit id 0 both address the
// drive directly (the first one behind the endpoint), a write under unit 0 included, which is
// carried out and answered as any other; a unit of 1 to 247 is a slave address as on the
// serial line. RTU over TCP keeps the line's rules: 0 is a broadcast, 255 nobody's address.
class TcpEndpoint : public QObject {
    Q_OBJECT
public:
    explicit TcpEndpoint(QObject* parent = nullptr);
    ~TcpEndpoint() override;

    // port 0: any free port (see port()).
    bool listen(int port, bool modbusTcp, QString* error);
    int port() const;
    // The slave address units 0 and 255 reach in Modbus TCP framing.
    void setDirectAddress(quint8 address) { m_directAddress = address; }
    // RTU over TCP: how long a client's bytes may pause before what it sent counts as ended,
    // as the line's 3.5 characters do.
    void setFrameGapMs(int ms) { m_frameGapMs = ms; }

    // Sends the answer once the monotonic clock (LineEndpoint::nowNs) reaches dueNs, to the
    // client whose request is being answered; dropped when that one has gone meanwhile.
    void sendAt(qint64 dueNs, const QByteArray& bytes);

    int clientCount() const { return int(m_clients.size()); }

signals:
    void received(const QByteArray& bytes, qint64 atNs);
    // RTU over TCP: what a client sent last has ended (its frame gap passed); the drive takes
    // whatever it holds as a frame.
    void frameEnded();

private:
    struct Client {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        QTimer* gap = nullptr; // RTU over TCP
        qint64 lastAtNs = 0;
    };

    void takeClients();
    void dropClient(QTcpSocket* socket);
    Client* clientOf(QTcpSocket* socket);
    void onData(Client* client);
    void framesOfModbusTcp(Client* client, qint64 at);
    void framesOfRtu(Client* client, qint64 at);
    void handOver(Client* client, const QByteArray& rtu, qint64 at);
    void send(const QPointer<QTcpSocket>& client, const QByteArray& bytes);

    QTcpServer* m_server;
    std::vector<std::unique_ptr<Client>> m_clients;
    bool m_modbusTcp = false;
    quint8 m_directAddress = 1;
    int m_frameGapMs = 2;
    // The client whose request the drive is answering: set while a request is handed on, and
    // for RTU over TCP kept until another client's request follows (an answer at the frame's
    // end comes later).
    QPointer<QTcpSocket> m_current;
    // Modbus TCP: the header of the request being answered, valid while it is handed on, and
    // the slave address its unit was taken for.
    QByteArray m_header;
    quint8 m_servedAddress = 0;
};
