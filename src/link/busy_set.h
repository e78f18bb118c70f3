#pragma once

#include <QFlags>

// The marks that keep transfers, monitoring and procedures out of each other's way.
enum class BusyMark {
    WritePending = 0x01,
    BulkWrite = 0x02,
    CyclogramStep = 0x04,
    ReadPending = 0x08,
    SectionRead = 0x10,
    Monitoring = 0x20,
    OscilloscopeActive = 0x40,
};
Q_DECLARE_FLAGS(BusyMarks, BusyMark)
Q_DECLARE_OPERATORS_FOR_FLAGS(BusyMarks)

class BusySet {
public:
    bool has(BusyMark m) const { return m_marks.testFlag(m); }
    void set(BusyMark m) { m_marks |= m; }
    void clear(BusyMark m) { m_marks &= ~BusyMarks(m); }
    void clearAll() { m_marks = {}; }
    bool isEmpty() const { return m_marks == BusyMarks(); }
    BusyMarks marks() const { return m_marks; }

private:
    BusyMarks m_marks;
};
