#pragma once

#include <QObject>
#include <QVector>

class ModbusMaster;

// Every result a master reports, in order.
class ResultRecorder : public QObject {
    Q_OBJECT
public:
    struct Result {
        int handle;
        int error; // 0 for OnResultOk
        bool ok;   // OnResultOk rather than OnResultError (which may carry exception code 0)
    };

    explicit ResultRecorder(ModbusMaster* master);

    const QVector<Result>& results() const { return m_results; }
    int count() const { return m_results.size(); }
    int countFor(int handle) const;
    void clear() { m_results.clear(); }
    // Waits (with a bound) until at least n results are in.
    bool waitFor(int n, int timeoutMs = 5000);
    // Waits for the next result of the handle; its error, or -1 when none came.
    int waitForHandle(int handle, int timeoutMs = 5000);

private:
    QVector<Result> m_results;
};
