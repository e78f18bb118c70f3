#include "support/result_recorder.h"

#include "modbus/mbap_frame.h"
#include "modbus/modbus_master.h"
#include "modbus/rtu_frame.h"
#include "modbus/serial_line.h"
#include "modbus/tcp_transport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

constexpr int Slave = 5;

// A request as the peer took it off the connection.
struct Incoming {
    // Stays 0 with RTU framing, whose frames carry no transaction id.
    quint16 transaction = 0;
    quint8 unit = 0;
    QByteArray pdu;
};

// The standard answer: register n holds 1000 + n; a single write is echoed.
QByteArray answerPdu(const QByteArray& pdu) {
    // The cast to quint8 keeps bytes from 0x80 up from turning negative where char is signed,
    // which would spoil the shifts and ORs below.
    const auto byte = [&pdu](int i) { return static_cast<quint8>(pdu.at(i)); };
    if (byte(0) == 0x06)
        return pdu;
    const int address = byte(1) << 8 | byte(2);
    const int count = byte(3) << 8 | byte(4);
    QByteArray out;
    // The second byte is the number of data bytes, two for each register. A read of 3 registers
    // from 100 gives 03 06 04 4C 04 4D 04 4E, that is 1100, 1101 and 1102.
    out.append(char(0x03)).append(char(2 * count));
    for (int i = 0; i < count; ++i) {
        const int value = 1000 + address + i;
        out.append(char(value >> 8)).append(char(value & 0xFF));
    }
    return out;
}

// A gateway on loopback, speaking Modbus TCP or RTU frames over TCP. What it sends back for a
// request is up to the test; by default the right answer in one piece.
class TcpPeer : public QObject {
public:
    using Answer = std::function<QByteArray(const Incoming&)>;

    explicit TcpPeer(int framing) : m_framing(framing) {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop empties the queue.
            // The sockets remain children of m_server.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++m_connections;
                m_client = s;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
            }
        });
        m_answer = [this](const Incoming& in) { return frame(in, in.transaction, in.unit); };
    }
    // No port is named, so the system picks a free one; port() has a usable value only after this
    // has succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    int port() const { return m_server.serverPort(); }
    void setAnswer(Answer answer) { m_answer = std::move(answer); }

    // The right answer to in, under the transaction and unit given.
    QByteArray frame(const Incoming& in, quint16 transaction, quint8 unit) const {
        const QByteArray pdu = answerPdu(in.pdu);
        return m_framing == SerialLine::Tcp ? MbapFrame::encode(transaction, unit, pdu)
                                            : RtuFrame::encode(unit, pdu);
    }
    void send(const QByteArray& bytes) {
        if (m_client)
            m_client->write(bytes);
    }
    // Aborting closes the socket at once and discards unsent bytes, unlike an orderly close that
    // would first flush them.
    void dropClient() {
        if (m_client)
            m_client->abort();
    }

    QVector<QByteArray> raw; // every request frame as it came
    QVector<Incoming> requests;
    int connections() const { return m_connections; }

private:
    // TCP keeps no message borders, so the bytes are collected in m_buffer and the loop takes off
    // one complete request after another. An incomplete one stays there until the next readyRead.
    void onData(QTcpSocket* s) {
        m_buffer.append(s->readAll());
        for (;;) {
            Incoming in;
            int size = 0;
            if (m_framing == SerialLine::Tcp) {
                MbapFrame::Header h;
                if (!MbapFrame::readHeader(m_buffer, &h) ||
                    m_buffer.size() < MbapFrame::frameSize(h))
                    return;
                size = MbapFrame::frameSize(h);
                in.transaction = h.transaction;
                in.unit = h.unit;
                in.pdu = m_buffer.mid(MbapFrame::HeaderSize, size - MbapFrame::HeaderSize);
            } else {
                // Unit id, five bytes of PDU and two of CRC: 1 + 5 + 2 = 8. A request of another
                // length would need its own size here.
                size = 8; // every request of these tests: read or single write
                if (m_buffer.size() < size)
                    return;
                quint8 unit = 0;
                if (!RtuFrame::decode(m_buffer.left(size), &unit, &in.pdu))
                    return;
                in.unit = unit;
            }
            raw.append(m_buffer.left(size));
            m_buffer.remove(0, size);
            // The request is recorded before the answer function runs, so that function finds the
            // current request already counted: requests.size() is 1 during the first one.
            requests.append(in);
            const QByteArray out = m_answer(in);
            // An empty answer means silence, or that the test sends the bytes itself later. The
            // state is checked because the answer function may just have dropped this connection.
            if (!out.isEmpty() && s->state() == QAbstractSocket::ConnectedState)
                s->write(out);
        }
    }

    int m_framing;
    QTcpServer m_server;
    // The connection accepted last, which send() and dropClient() act on; it turns null by itself
    // when the socket is destroyed.
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    Answer m_answer;
    int m_connections = 0;
};

// A master on a TCP line to 127.0.0.1:port in that framing, reading three registers from 100
// under handle 1.
bool aimAt(ModbusMaster& master, int framing, int port, int timeoutMs) {
    master.setProtocolMode(framing);
    master.setTimeout(timeoutMs);
    return master.setTcpConnection(QStringLiteral("127.0.0.1"), port) &&
           master.defineRegisterRead(1, Slave, 100, 3, 0);
}

// The parameter is the framing, given to both the peer and the master so that they speak alike.
// Members are destroyed in reverse order, so the master goes before the peer it is connected to.
class MasterOverTcp : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        peer = std::make_unique<TcpPeer>(GetParam());
        ASSERT_TRUE(peer->listen());
        master = std::make_unique<ModbusMaster>();
        recorder = new ResultRecorder(master.get());
        ASSERT_TRUE(aimAt(*master, GetParam(), peer->port(), 300));
        ASSERT_TRUE(master->defineRegisterWrite(2, Slave, 7, 0));
    }
    // Returns void because ASSERT_TRUE demands it. A failure ends this helper and marks the test
    // as failed, but does not itself leave the calling test.
    void open() { ASSERT_TRUE(master->openPort()) << master->openError(); }

    std::unique_ptr<TcpPeer> peer;
    std::unique_ptr<ModbusMaster> master;
    ResultRecorder* recorder = nullptr;
};

// Becomes the last part of the test name, where GoogleTest accepts only letters, digits and
// underscores.
std::string framingName(const ::testing::TestParamInfo<int>& info) {
    return info.param == SerialLine::Tcp ? "ModbusTcp" : "RtuOverTcp";
}

} // namespace

TEST(TcpTarget, HostAndPortTextGoesBothWays) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // The refused texts mark the limits: an IPv6 host needs brackets to set its colons apart from
    // the port's, the port must lie within 1 to 65535, and neither part may be missing.
    const Case cases[] = {
        {"127.0.0.1:502", true, "127.0.0.1", 502},
        {"gateway.local:1502", true, "gateway.local", 1502},
        {"[::1]:502", true, "::1", 502},
        {"::1:502", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:", false, "", 0},
        {":502", false, "", 0},
        {"host", false, "", 0},
    };
    for (const Case& c : cases) {
        QString host;
        int port = 0;
        EXPECT_EQ(TcpTransport::parseTarget(QLatin1String(c.text), &host, &port), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(host, QLatin1String(c.host)) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
        EXPECT_EQ(TcpTransport::target(host, port), QLatin1String(c.text));
    }
}

TEST_P(MasterOverTcp, ReadsAndWritesWithTheSlaveAddressAsUnitId) {
    open();
    // The value has to be in the buffer before the write is sent; it returns below as the last two
    // bytes, 12 34, of the request PDU.
    master->setRegisterBuffer(2, 0, 0x1234);
    ASSERT_TRUE(master->sendOnce(1));
    ASSERT_TRUE(master->sendOnce(2));
    ASSERT_TRUE(recorder->waitFor(2));
    EXPECT_TRUE(recorder->results().at(0).ok);
    EXPECT_TRUE(recorder->results().at(1).ok);
    EXPECT_EQ(master->registerBuffer(1, 0), 1100);
    EXPECT_EQ(master->registerBuffer(1, 2), 1102);
    ASSERT_EQ(peer->requests.size(), 2);
    EXPECT_EQ(peer->requests.at(0).unit, Slave);
    EXPECT_EQ(peer->requests.at(0).pdu, QByteArray::fromHex("0300640003"));
    EXPECT_EQ(peer->requests.at(1).pdu, QByteArray::fromHex("0600071234"));
    // The check starts at byte 2, behind the transaction id, whose value is not fixed. The length
    // 00 06 counts one byte of unit id and five of PDU.
    if (GetParam() == SerialLine::Tcp) {
        // Header: a new transaction id each time, protocol 0, length of unit id and PDU.
        EXPECT_EQ(peer->raw.at(0).mid(2, 5), QByteArray::fromHex("0000000605"));
        EXPECT_NE(peer->requests.at(0).transaction, peer->requests.at(1).transaction);
    } else {
        EXPECT_EQ(peer->raw.at(0), RtuFrame::encode(Slave, QByteArray::fromHex("0300640003")));
    }
}

TEST_P(MasterOverTcp, AnswerInPiecesIsOneAnswer) {
    peer->setAnswer([this](const Incoming& in) {
        // Each two-byte piece is due i milliseconds from now, so the pieces leave in order. A
        // Modbus TCP answer of 15 bytes makes eight pieces, the last a single byte at 14 ms, far
        // inside the 300 ms timeout. The empty return keeps onData() from sending anything as
        // well.
        const QByteArray whole = peer->frame(in, in.transaction, in.unit);
        for (int i = 0; i < whole.size(); i += 2)
            QTimer::singleShot(i, peer.get(),
                               [this, piece = whole.mid(i, 2)] { peer->send(piece); });
        return QByteArray();
    });
    open();
    ASSERT_TRUE(master->sendOnce(1));
    ASSERT_EQ(recorder->waitForHandle(1), 0);
    EXPECT_EQ(master->registerBuffer(1, 2), 1102);
}

TEST_P(MasterOverTcp, DroppedConnectionFailsLikeASilentLineAndTheNextOpenReconnects) {
    peer->setAnswer([this](const Incoming& in) {
        if (peer->requests.size() == 2)
            peer->dropClient(); // a gateway that goes away in the middle of a transfer
        return peer->requests.size() == 2 ? QByteArray() : peer->frame(in, in.transaction, in.unit);
    });
    QSignalSpy lost(master.get(), &ModbusMaster::portLost);
    open();
    // All three are queued before any result is awaited: the first is answered, the second loses
    // its connection and the third is still outstanding at that moment. Both of the latter must
    // fail, yet portLost may come only once.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(master->sendOnce(1));
    ASSERT_TRUE(recorder->waitFor(3));
    EXPECT_TRUE(recorder->results().at(0).ok);
    EXPECT_EQ(recorder->results().at(1).error, ModbusMaster::ErrorNoAnswer);
    EXPECT_EQ(recorder->results().at(2).error, ModbusMaster::ErrorNoAnswer);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(master->isPortOpen());

    recorder->clear();
    peer->setAnswer(
        [this](const Incoming& in) { return peer->frame(in, in.transaction, in.unit); });
    open();
    ASSERT_TRUE(master->sendOnce(1));
    ASSERT_EQ(recorder->waitForHandle(1), 0);
    // Exactly two: the request left over after the loss must not have reconnected by itself, only
    // the second open did.
    EXPECT_EQ(peer->connections(), 2);
}

TEST_P(MasterOverTcp, RefusedConnectionEndsLikeAPulledDevice) {
    // The port has to be read while the peer still exists, since the next line destroys it.
    const int port = peer->port();
    peer.reset(); // nobody listens there any more
    ASSERT_TRUE(master->setTcpConnection(QStringLiteral("127.0.0.1"), port));
    QSignalSpy lost(master.get(), &ModbusMaster::portLost);
    open(); // the connection is made in the background
    ASSERT_TRUE(master->sendOnce(1));
    ASSERT_EQ(recorder->waitForHandle(1), ModbusMaster::ErrorNoAnswer);
    // The signal may come before or after the failed result. wait() notices only signals emitted
    // from then on, so the count is looked at first.
    ASSERT_TRUE(lost.count() == 1 || lost.wait(2000));
    EXPECT_FALSE(master->isPortOpen());
}

// Modbus TCP alone: answers matched by transaction id.
TEST(MasterOverModbusTcp, AnswersOfOtherTransactionsAreDroppedAndAWrongUnitIsCorrupted) {
    TcpPeer peer(SerialLine::Tcp);
    ASSERT_TRUE(peer.listen());
    ModbusMaster master;
    ResultRecorder recorder(&master);
    ASSERT_TRUE(aimAt(master, SerialLine::Tcp, peer.port(), 300));
    ASSERT_TRUE(master.openPort());

    struct Case {
        const char* what;
        std::function<QByteArray(const Incoming&)> answer;
        int error; // 0: answered
    };
    // The cases share one connection and run in this order, so each also shows that the one before
    // left the stream usable; the last does so for the bad protocol id.
    const Case cases[] = {
        {"a late answer of an earlier request, then the right one",
         [&](const Incoming& in) {
             // The cast wraps the id to 16 bits, so 0 is preceded by 65535.
             return peer.frame(in, quint16(in.transaction - 1), in.unit) +
                    peer.frame(in, in.transaction, in.unit);
         },
         0},
        {"only another transaction's answer",
         [&](const Incoming& in) { return peer.frame(in, quint16(in.transaction + 7), in.unit); },
         ModbusMaster::ErrorNoAnswer},
        {"another unit id", [&](const Incoming& in) { return peer.frame(in, in.transaction, 9); },
         ModbusMaster::ErrorCorrupted},
        {"a protocol id other than 0",
         [&](const Incoming& in) {
             QByteArray f = peer.frame(in, in.transaction, in.unit);
             // Bytes 2 and 3 hold the protocol id, high byte first, so this turns 0 into 1.
             f[3] = 1;
             return f;
         },
         ModbusMaster::ErrorCorrupted},
        {"and the stream is usable again",
         [&](const Incoming& in) { return peer.frame(in, in.transaction, in.unit); }, 0},
    };
    for (const Case& c : cases) {
        peer.setAnswer(c.answer);
        // Clears the register so that 1100 left by an earlier case cannot pass for a fresh answer.
        master.setRegisterBuffer(1, 0, 0);
        ASSERT_TRUE(master.sendOnce(1));
        EXPECT_EQ(recorder.waitForHandle(1), c.error) << c.what;
        if (c.error == 0) {
            EXPECT_EQ(master.registerBuffer(1, 0), 1100) << c.what;
        }
    }
}

// Both reads ask for three registers, so their answers have the same length and differ in
// transaction id and values. Were the late one taken for the second request, register 0 would hold
// 1100 instead of 1200.
TEST(MasterOverModbusTcp, AnswerThatComesAfterItsTimeOutDoesNotAnswerTheNextRequest) {
    TcpPeer peer(SerialLine::Tcp);
    ASSERT_TRUE(peer.listen());
    ModbusMaster master;
    ResultRecorder recorder(&master);
    ASSERT_TRUE(aimAt(master, SerialLine::Tcp, peer.port(), 100));
    ASSERT_TRUE(master.defineRegisterRead(3, Slave, 200, 3, 0));
    ASSERT_TRUE(master.openPort());
    // The first answer comes late and in two parts: its head before the next request is sent,
    // its tail together with the next answer.
    QByteArray late;
    peer.setAnswer([&](const Incoming& in) {
        if (peer.requests.size() == 1) {
            late = peer.frame(in, in.transaction, in.unit);
            // The timeout is 100 ms, so at 150 ms the first request has already failed. Five bytes
            // are less than the seven of the header, so the master cannot yet tell whose answer
            // this is and must keep them for the tail to fit on.
            QTimer::singleShot(150, &peer, [&] { peer.send(late.left(5)); });
            return QByteArray();
        }
        return late.mid(5) + peer.frame(in, in.transaction, in.unit);
    });
    ASSERT_TRUE(master.sendOnce(1));
    ASSERT_EQ(recorder.waitForHandle(1), ModbusMaster::ErrorNoAnswer);
    QTest::qWait(100); // the head of the late answer arrives while nothing waits
    ASSERT_TRUE(master.sendOnce(3));
    ASSERT_EQ(recorder.waitForHandle(3), 0);
    EXPECT_EQ(master.registerBuffer(3, 0), 1200);
}

#ifdef Q_OS_LINUX
// A listening socket whose queue is full: connections to it are never accepted.
TEST(MasterOverModbusTcp, HostThatNeverAcceptsEndsInTheTimeOut) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is still 0, so the system chooses one, and getsockname() below reads
    // it back in network byte order.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    QTcpSocket filler; // takes the one place in the queue
    filler.connectToHost(QHostAddress::LocalHost, quint16(port));
    // This succeeds although accept() is never called, because the kernel completes the handshake
    // for a queued connection. With the queue full, the master's attempt is left hanging rather
    // than refused.
    ASSERT_TRUE(filler.waitForConnected(2000));

    ModbusMaster master;
    ResultRecorder recorder(&master);
    ASSERT_TRUE(aimAt(master, SerialLine::Tcp, port, 300));
    QSignalSpy lost(&master, &ModbusMaster::portLost);
    ASSERT_TRUE(master.openPort());
    ASSERT_TRUE(master.sendOnce(1));
    EXPECT_EQ(recorder.waitForHandle(1, 3000), ModbusMaster::ErrorNoAnswer);
    EXPECT_TRUE(lost.count() == 1 || lost.wait(3000));
    // Stops the test here unless there is exactly one signal, since the next line reads the first
    // argument of the first one, a text that must not be empty.
    ASSERT_EQ(lost.count(), 1);
    EXPECT_FALSE(lost.at(0).at(0).toString().isEmpty());
    ::close(listener);
}
#endif

// Runs every TEST_P of the fixture once per framing. The casts to int match the fixture's
// parameter type.
INSTANTIATE_TEST_SUITE_P(Framings, MasterOverTcp,
                         ::testing::Values(int(SerialLine::Tcp), int(SerialLine::Rtu)),
                         framingName);
