#include "result_recorder.h"

#include "modbus/modbus_master.h"

#include <QTest>

ResultRecorder::ResultRecorder(ModbusMaster* master) : QObject(master) {
    connect(master, &ModbusMaster::resultOk, this, [this](int h) {
        m_results.append({h, 0, true});
    });
    connect(master, &ModbusMaster::resultError, this, [this](int h, int e) {
        m_results.append({h, e, false});
    });
}

int ResultRecorder::countFor(int handle) const {
    int n = 0;
    for (const Result& r : m_results)
        n += r.handle == handle ? 1 : 0;
    return n;
}

bool ResultRecorder::waitFor(int n, int timeoutMs) {
    return QTest::qWaitFor([&] { return m_results.size() >= n; }, timeoutMs);
}

int ResultRecorder::waitForHandle(int handle, int timeoutMs) {
    const int before = countFor(handle);
    if (!QTest::qWaitFor([&] { return countFor(handle) > before; }, timeoutMs))
        return -1;
    for (int i = m_results.size() - 1; i >= 0; --i) {
        if (m_results[i].handle == handle)
            return m_results[i].error;
    }
    return -1;
}
