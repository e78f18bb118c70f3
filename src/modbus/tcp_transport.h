#pragma once

#include "byte_transport.h"

#include <QTimer>

class QTcpSocket;

// A ByteTransport over a TCP connection to a gateway or a drive's Ethernet option. open() only
// starts resolving and connecting, so a host that does not answer never holds the caller up;
// what is written meanwhile goes out once connected. A connection that fails, times out or
// drops is reported through lost(), as a serial device that went away; the next open()
// connects anew.
class TcpTransport : public ByteTransport {
    Q_OBJECT
public:
    // Why the last connection failed or ended, for a message in the user's words; the reason
    // given with lost() is the socket's own text.
    enum class Failure { None, Refused, HostNotFound, TimedOut, NetworkUnreachable, Closed, Other };

    explicit TcpTransport(QObject* parent = nullptr);
    ~TcpTransport() override;

    // device is "host:port" (see target()); the serial line settings do not apply.
    OpenFailure open(const QString& device, const SerialLine& line) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override;
    bool isStream() const override { return true; }

    // How long resolving and connecting may take before the connection counts as failed.
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    int connectTimeout() const { return m_connectTimeoutMs; }
    bool isConnected() const;
    // Set when lost() is emitted; None again at the next open().
    Failure failure() const { return m_failure; }

    // "host:port", with an IPv6 address in brackets, and back; false for a text that names
    // no host or a port outside 1..65535.
    static QString target(const QString& host, int port);
    static bool parseTarget(const QString& text, QString* host, int* port);

signals:
    void connected();

private:
    void failLater(Failure failure, const QString& reason);
    void fail(Failure failure, const QString& reason);

    QTcpSocket* m_socket;
    QTimer m_connectTimer;
    QByteArray m_pending; // written before the connection was up
    int m_connectTimeoutMs = 3000;
    Failure m_failure = Failure::None;
    bool m_open = false;
    int m_generation = 0;
};
