#include "tcp_failure_text.h"

#include "modbus/modbus_master.h"

namespace {

const struct {
    TcpTransport::Failure failure;
    const char* cause; // %1: the time-out in ms
} causes[] = {
    {TcpTransport::Failure::Refused, "соединение отклонено"},
    {TcpTransport::Failure::HostNotFound, "имя не найдено"},
    {TcpTransport::Failure::TimedOut, "нет ответа за %1 мс"},
    {TcpTransport::Failure::NetworkUnreachable, "сеть недоступна"},
    {TcpTransport::Failure::Closed, "соединение закрыто другой стороной"},
};

QString causeText(TcpTransport::Failure failure, int timeoutMs, const QString& reason) {
    QString cause = reason;
    for (const auto& c : causes) {
        if (c.failure != failure)
            continue;
        cause = QString::fromUtf8(c.cause);
        if (cause.contains(QLatin1String("%1")))
            cause = cause.arg(timeoutMs);
    }
    if (cause.endsWith(QLatin1Char('.')))
        cause.chop(1);
    return cause;
}

} // namespace

namespace TcpFailureText {

QString connectFailed(const QString& target, TcpTransport::Failure failure, int timeoutMs,
                      const QString& reason) {
    return QStringLiteral("Не удалось соединиться с %1: %2.")
        .arg(target, causeText(failure, timeoutMs, reason));
}

QString linkLost(const QString& target, TcpTransport::Failure failure, int timeoutMs,
                 const QString& reason) {
    return QStringLiteral("Связь с %1 потеряна: %2.")
        .arg(target, causeText(failure, timeoutMs, reason));
}

QString lostTextOf(const ModbusMaster& master, bool established, const QString& reason) {
    const auto* tcp =
        master.isTcp() ? qobject_cast<const TcpTransport*>(master.transport()) : nullptr;
    if (!tcp || tcp->failure() == TcpTransport::Failure::None)
        return {};
    const QString target = TcpTransport::target(master.tcpHost(), master.tcpPort());
    return established ? linkLost(target, tcp->failure(), master.timeout(), reason)
                       : connectFailed(target, tcp->failure(), master.timeout(), reason);
}

} // namespace TcpFailureText
