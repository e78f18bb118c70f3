#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

class FakeTransport;

// A slave on a fake line that answers late or twice as a test tells it, the way a busy
// gateway, a buffering USB adapter or a drive slow after a trip does. Its answers keep their
// order (a late one holds up those behind it), and every register holds a value of its own
// (valueAt), so an answer taken for another request's shows at once.
class LateLine : public QObject {
    Q_OBJECT
public:
    struct Fault {
        int delayMs = 0;        // on top of the usual answer time
        int repeatAfterMs = -1; // the same answer again this long after it; -1: once
    };
    // The fault of the answer to the n-th request (0-based, repeats included).
    using Plan = std::function<Fault(int n)>;

    LateLine(FakeTransport* transport, int protocol, Plan plan);

    static quint16 valueAt(int address) { return quint16(address * 7 + 3); }
    int requests() const { return m_requests; }

private:
    void answer(const QByteArray& request);

    FakeTransport* m_transport;
    int m_protocol;
    Plan m_plan;
    QElapsedTimer m_clock;
    qint64 m_lastDueMs = 0;
    int m_requests = 0;
};
