#pragma once

#include "byte_transport.h"

class QSerialPort;
class QTimer;

// A ByteTransport over a serial device.
class SerialTransport : public ByteTransport {
    Q_OBJECT
public:
    explicit SerialTransport(QObject* parent = nullptr);
    ~SerialTransport() override;

    OpenFailure open(const QString& device, const SerialLine& line) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override;
    void pollInput() override;

private:
    void onError(int error);
    // False (and lost() emitted) when the device has gone away.
    bool checkLine();

    QSerialPort* m_port;
    QTimer* m_lineCheck;
    bool m_lostPending = false;
    int m_generation = 0;
};
