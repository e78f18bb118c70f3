#pragma once

#include "link/modbus/tcp_transport.h"

#include <QString>

// The one message a TCP line that could not be connected gives the user: which host and port,
// and why, in words ("Не удалось соединиться с 10.0.0.5:502: соединение отклонено.").
namespace TcpFailureText {

// target is "host:port"; timeoutMs is how long the connection was given; reason, the socket's
// own text, stands in for a cause that has no words of ours.
QString connectFailed(const QString& target, TcpTransport::Failure failure, int timeoutMs,
                      const QString& reason);

} // namespace TcpFailureText
