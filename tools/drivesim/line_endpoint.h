#pragma once

#include "modbus/serial_line.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>

class QSocketNotifier;

// The simulator's end of the line: the master side of a pseudo-terminal whose slave side a
// symbolic link names, or a real serial device. Outgoing frames are sent at a given moment with
// sub-millisecond precision (timerfd), so that wire timing can be emulated.
class LineEndpoint : public QObject {
    Q_OBJECT
public:
    explicit LineEndpoint(QObject* parent = nullptr);
    ~LineEndpoint() override;

    bool openPty(const QString& linkPath, QString* error);
    bool openDevice(const QString& device, const SerialLine& line, QString* error);
    // Closes the line and removes the link.
    void close();
    // The device a master opens.
    QString devicePath() const { return m_devicePath; }

    // Monotonic clock in nanoseconds.
    static qint64 nowNs();
    // Sends the bytes once the clock reaches dueNs; frames leave in the order of their moments.
    void sendAt(qint64 dueNs, const QByteArray& bytes);

signals:
    void received(const QByteArray& bytes, qint64 atNs);
    void failed(const QString& reason);

private:
    bool setupNotifiers(QString* error);
    void onReadable();
    void onTimer();
    void armTimer();
    void writeAll(const QByteArray& bytes);

    int m_fd = -1;
    int m_holdFd = -1; // keeps the slave side open so the master side never sees a hang-up
    int m_timerFd = -1;
    QString m_link;
    QString m_devicePath;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_timerNotifier = nullptr;
    std::multimap<qint64, QByteArray> m_outgoing;
};
