#include "serial_transport.h"

#include "port_map.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace {
// How often an idle open port is checked for having gone away.
constexpr int LineCheckMs = 250;
} // namespace

SerialTransport::SerialTransport(QObject* parent)
    : ByteTransport(parent), m_port(new QSerialPort(this)), m_lineCheck(new QTimer(this)) {
    m_lineCheck->setInterval(LineCheckMs);
    connect(m_lineCheck, &QTimer::timeout, this, &SerialTransport::checkLine);
    connect(m_port, &QSerialPort::readyRead, this, &ByteTransport::readyRead);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(int(e)); });
}

SerialTransport::~SerialTransport() = default;

ByteTransport::OpenFailure SerialTransport::open(const QString& device, const SerialLine& line) {
    if (m_port->isOpen())
        return DeviceBusy;
    if (device.isEmpty() ||
        (PortMap::devicesAreFiles(PortMap::hostPlatform()) && !QFileInfo::exists(device)))
        return NoSuchDevice;
    ++m_generation;
    m_lostPending = false;
    m_port->setPortName(device);
    if (!m_port->open(QIODevice::ReadWrite)) {
        switch (m_port->error()) {
        case QSerialPort::DeviceNotFoundError:
            return NoSuchDevice;
        case QSerialPort::PermissionError:
            return AccessDenied;
        default:
            return OtherFailure;
        }
    }
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity};
    const bool ok =
        m_port->setBaudRate(line.baud()) &&
        m_port->setDataBits(line.dataBits() == 7 ? QSerialPort::Data7 : QSerialPort::Data8) &&
        m_port->setParity(parities[qBound(0, line.parity, 2)]) &&
        m_port->setStopBits(line.stopBits() == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
        m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        m_port->close();
        return UnsupportedSettings;
    }
    m_port->clear();
    m_lineCheck->start();
    return NoFailure;
}

void SerialTransport::close() {
    m_lineCheck->stop();
    if (m_port->isOpen())
        m_port->close();
}

bool SerialTransport::isOpen() const {
    return m_port->isOpen();
}

bool SerialTransport::write(const QByteArray& bytes) {
    if (!m_port->isOpen() || m_port->write(bytes) != bytes.size())
        return false;
    // Hand the frame to the device now rather than on the next turn of the event loop.
    m_port->flush();
    return true;
}

QByteArray SerialTransport::readAll() {
    return m_port->readAll();
}

void SerialTransport::discardInput() {
    if (!m_port->isOpen())
        return;
    // Both the port's buffer and the device's: nothing is left to read.
    m_port->clear(QSerialPort::Input);
}

void SerialTransport::pollInput() {
    // A zero wait reads what the device already holds and announces it without blocking.
    if (m_port->isOpen() && checkLine())
        m_port->waitForReadyRead(0);
}

bool SerialTransport::checkLine() {
    if (!m_port->isOpen())
        return false;
#ifdef Q_OS_UNIX
    // A hung-up terminal (the other end of a pseudo-terminal closed, a USB adapter pulled)
    // reads as an endless end of file, which the port does not report as an error.
    pollfd p{int(m_port->handle()), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        const QString reason = tr("the device hung up");
        m_lineCheck->stop();
        m_port->close();
        emit lost(reason);
        return false;
    }
#endif
    return true;
}

void SerialTransport::onError(int error) {
    if (error != QSerialPort::ResourceError || m_lostPending || !m_port->isOpen())
        return;
    // The port reports this from inside its own notifier; close it once that has returned.
    m_lostPending = true;
    const QString reason = m_port->errorString();
    const int generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, reason, generation] {
            m_lostPending = false;
            if (generation != m_generation || !m_port->isOpen())
                return;
            m_lineCheck->stop();
            m_port->close();
            emit lost(reason);
        },
        Qt::QueuedConnection);
}
