#pragma once

#include "modbus/tcp_transport.h"

#include <QString>

class ModbusMaster;

// The one message a TCP line that could not be connected gives the user: which host and port,
// and why, in words ("Не удалось соединиться с 10.0.0.5:502: соединение отклонено.").
namespace TcpFailureText {

// target is "host:port"; timeoutMs is how long the connection was given; reason, the socket's
// own text, stands in for a cause that has no words of ours.
QString connectFailed(const QString& target, TcpTransport::Failure failure, int timeoutMs,
                      const QString& reason);
// The same for a connection that was up and then failed or was closed
// ("Связь с 10.0.0.5:502 потеряна: соединение закрыто другой стороной.").
QString linkLost(const QString& target, TcpTransport::Failure failure, int timeoutMs,
                 const QString& reason);
// The text for the master's TCP line when its connection has failed (established: it was in
// use, else it was still being made); empty when the master is on no TCP line or its
// connection has not failed.
QString lostTextOf(const ModbusMaster& master, bool established, const QString& reason = QString());

} // namespace TcpFailureText
