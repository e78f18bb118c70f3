#include "fake_transport.h"

#include <QPointer>
#include <QTimer>

ByteTransport::OpenFailure FakeTransport::open(const QString& device, const SerialLine&) {
    m_device = device;
    if (m_openFailure != NoFailure)
        return m_openFailure;
    m_open = true;
    return NoFailure;
}

bool FakeTransport::write(const QByteArray& bytes) {
    if (!m_open)
        return false;
    if (m_outstanding)
        ++m_overlaps;
    m_outstanding = true;
    m_written.append(bytes);
    if (m_responder)
        m_responder(bytes);
    return true;
}

QByteArray FakeTransport::readAll() {
    QByteArray out;
    out.swap(m_rx);
    return out;
}

void FakeTransport::deliver(const QByteArray& bytes) {
    if (!m_open)
        return;
    m_rx.append(bytes);
    emit readyRead();
}

void FakeTransport::deliverLater(const QByteArray& bytes, int ms) {
    QPointer<FakeTransport> self(this);
    QTimer::singleShot(ms, Qt::PreciseTimer, this, [self, bytes] {
        if (self)
            self->deliver(bytes);
    });
}

void FakeTransport::pull() {
    m_open = false;
    m_rx.clear();
    emit lost(QStringLiteral("device removed"));
}
