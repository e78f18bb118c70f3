#pragma once

#include "modbus/byte_transport.h"

#include <QVector>
#include <functional>

// A transport in memory: it records what the master writes and hands back what the test (or a
// responder, such as the simulated drive run in-process) answers.
class FakeTransport : public ByteTransport {
    Q_OBJECT
public:
    using Responder = std::function<void(const QByteArray& request)>;

    using ByteTransport::ByteTransport;

    OpenFailure open(const QString& device, const SerialLine& line) override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override { m_rx.clear(); }
    // A network stream (RTU through a gateway) rather than a serial line.
    bool isStream() const override { return m_stream; }
    void setStream(bool stream) { m_stream = stream; }

    // Makes bytes arrive now, or after ms milliseconds.
    void deliver(const QByteArray& bytes);
    void deliverLater(const QByteArray& bytes, int ms);
    // The device disappears.
    void pull();

    void setResponder(Responder r) { m_responder = std::move(r); }
    void setOpenFailure(OpenFailure f) { m_openFailure = f; }

    const QVector<QByteArray>& written() const { return m_written; }
    QString device() const { return m_device; }
    // Writes that happened while the previous request was still unanswered.
    int overlaps() const { return m_overlaps; }
    // The test marks a request as answered (or given up) so overlaps can be counted.
    void markAnswered() { m_outstanding = false; }

private:
    bool m_open = false;
    bool m_stream = false;
    OpenFailure m_openFailure = NoFailure;
    QString m_device;
    QByteArray m_rx;
    QVector<QByteArray> m_written;
    Responder m_responder;
    bool m_outstanding = false;
    int m_overlaps = 0;
};
