#pragma once

#include "serial_line.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The byte stream under the Modbus master: a serial port in the program, a fake in tests and
// fuzzers. Everything is asynchronous: readyRead() tells that readAll() has bytes.
class ByteTransport : public QObject {
    Q_OBJECT
public:
    // Why an open failed; the values are the master's open error codes.
    enum OpenFailure {
        NoFailure = 0,
        NoSuchDevice = 2,
        DeviceBusy = 16,
        AccessDenied = 13,
        UnsupportedSettings = 22,
        OtherFailure = 5,
    };

    using QObject::QObject;

    virtual OpenFailure open(const QString& device, const SerialLine& line) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    virtual QByteArray readAll() = 0;
    // Drops everything received and not yet read, the device's own buffer included.
    virtual void discardInput() = 0;
    // Pulls in bytes that reached the device but have not been announced yet, so that a timer
    // that fires while the event loop was busy does not mistake late delivery for silence.
    // Announces them through readyRead() before returning.
    virtual void pollInput() {}
    // A network stream rather than a line: no silence to keep between frames.
    virtual bool isStream() const { return false; }

signals:
    void readyRead();
    // The device went away (an adapter pulled, the other end of a pseudo-terminal closed). The
    // transport is closed when this is emitted.
    void lost(const QString& reason);
};
