#include "drive_sim_process.h"

#include "modbus/serial_line.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

DriveSimProcess::DriveSimProcess() : DriveSimProcess(Config()) {}

DriveSimProcess::DriveSimProcess(const Config& config) : m_config(config) {}

DriveSimProcess::~DriveSimProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

QString DriveSimProcess::executable() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/torvane-drivesim");
}

bool DriveSimProcess::start(QString* error) {
    if (!QFileInfo::exists(executable())) {
        *error = QStringLiteral("no simulator at ") + executable();
        return false;
    }
    QStringList args = {QStringLiteral("--mode"), m_config.mode, QStringLiteral("--baud"),
                        QString::number(m_config.baud)};
    if (m_config.drives.isEmpty())
        args << QStringLiteral("--type") << m_config.type << QStringLiteral("--size")
             << QString::number(m_config.size) << QStringLiteral("--address")
             << QString::number(m_config.address);
    else
        args << QStringLiteral("--drives") << m_config.drives;
    if (m_config.tcpFraming < 0)
        args << QStringLiteral("--pty") << portPath();
    else
        args << (m_config.tcpFraming == SerialLine::Tcp ? QStringLiteral("--tcp")
                                                        : QStringLiteral("--tcp-rtu"))
             << QStringLiteral("0");
    if (m_config.emulateBaud)
        args << QStringLiteral("--emulate-baud");
    args << m_config.extra;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(executable(), args);
    if (!m_process.waitForStarted(5000)) {
        *error = m_process.errorString();
        return false;
    }
    QString line;
    while (readLine(&line, 10000)) {
        if (line.contains(QLatin1String("ready"))) {
            // "... on tcp (127.0.0.1:PORT framing)"
            static const QRegularExpression port(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"));
            const QRegularExpressionMatch m = port.match(line);
            if (m.hasMatch())
                m_tcpPort = m.captured(1).toInt();
            return true;
        }
    }
    *error = QStringLiteral("the simulator did not get ready");
    return false;
}

void DriveSimProcess::usePort(int port) const {
    qputenv(QStringLiteral("TORVANE_PORT%1").arg(port).toLatin1().constData(),
            portPath().toLocal8Bit());
}

bool DriveSimProcess::readLine(QString* line, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int nl = m_out.indexOf('\n');
        if (nl >= 0) {
            *line = QString::fromLocal8Bit(m_out.left(nl));
            m_out.remove(0, nl + 1);
            return true;
        }
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        m_out.append(m_process.readAllStandardOutput());
    }
}

QStringList DriveSimProcess::command(const QString& text, int timeoutMs) {
    m_process.write((text + QLatin1Char('\n')).toLocal8Bit());
    m_process.waitForBytesWritten(timeoutMs);
    QStringList lines;
    QString line;
    while (readLine(&line, timeoutMs)) {
        lines << line;
        if (line.startsWith(QLatin1String("ok")) || line.startsWith(QLatin1String("error")))
            return lines;
    }
    lines << QStringLiteral("error no answer from the simulator");
    return lines;
}

QString DriveSimProcess::ok(const QString& text) {
    const QStringList lines = command(text);
    const QString& last = lines.last();
    EXPECT_TRUE(last.startsWith(QLatin1String("ok")))
        << text.toStdString() << " -> " << last.toStdString();
    return last.mid(3);
}

int DriveSimProcess::get(const QString& addressOrName) {
    return ok(QStringLiteral("get ") + addressOrName).toInt();
}

void DriveSimProcess::set(const QString& addressOrName, int value) {
    ok(QStringLiteral("set %1 %2").arg(addressOrName).arg(value));
}

void DriveSimProcess::kill() {
    m_process.kill();
    m_process.waitForFinished(3000);
}
