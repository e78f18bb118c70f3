#include "serial_transport.h"

#include <QFileInfo>
#include <QSerialPort>

SerialTransport::SerialTransport(QObject* parent)
    : ByteTransport(parent), m_port(new QSerialPort(this)) {
    connect(m_port, &QSerialPort::readyRead, this, &ByteTransport::readyRead);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(int(e)); });
}

SerialTransport::~SerialTransport() = default;

ByteTransport::OpenFailure SerialTransport::open(const QString& device, const SerialLine& line) {
    if (m_port->isOpen())
        return DeviceBusy;
    if (device.isEmpty() || !QFileInfo::exists(device))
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
    return NoFailure;
}

void SerialTransport::close() {
    if (m_port->isOpen())
        m_port->close();
}

bool SerialTransport::isOpen() const {
    return m_port->isOpen();
}

bool SerialTransport::write(const QByteArray& bytes) {
    return m_port->isOpen() && m_port->write(bytes) == bytes.size();
}

QByteArray SerialTransport::readAll() {
    return m_port->readAll();
}

void SerialTransport::discardInput() {
    if (!m_port->isOpen())
        return;
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
}

void SerialTransport::pollInput() {
    // A zero wait reads what the device already holds and announces it without blocking.
    if (m_port->isOpen())
        m_port->waitForReadyRead(0);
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
            m_port->close();
            emit lost(reason);
        },
        Qt::QueuedConnection);
}
