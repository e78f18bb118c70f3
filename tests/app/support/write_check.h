#pragma once

#include "core/register_map.h"
#include "support/frame_audit.h"

#include <QHash>
#include <QString>
#include <QVector>

// One write the drive is to be sent, as it is compared with a frame on the line.
struct ExpectedWrite {
    QString what; // how messages name it: a parameter, a block, a value
    bool coils = false;
    int address = -1;
    int count = 1;
    // Exact words (or coil bits), -1 where any value will do; empty for a pair.
    QVector<int> words;
    // A 16.16 pair (integer word, fraction word), compared by its value.
    bool pair = false;
    double value = 0.0;
    double tolerance = 0.0;
};

// Expected writes made from parameter names through the register map, and the comparison of
// what was sent with them that names every register of an unexpected frame.
class WriteCheck {
public:
    explicit WriteCheck(const RegisterMap* map);

    // A register write of one row with its raw word (a coded index, a scaled number).
    ExpectedWrite word(const QString& name, int word) const;
    // A 16.16 pair by the name of its integer word.
    ExpectedWrite pair(const QString& name, double value, double tolerance) const;
    ExpectedWrite coil(const QString& name, int bit) const;

    bool matches(const ExpectedWrite& expected, const FrameAudit::Frame& frame) const;
    // Empty when the writes are exactly the expected ones, in that order; otherwise what was
    // missing and every unexpected frame, decoded.
    QString mismatch(const QVector<ExpectedWrite>& expected,
                     const QVector<FrameAudit::Frame>& writes) const;

    // What a write frame puts where, by parameter: "Step0Nr = -31.4159; Step0Nr_fr ..." .
    QString decode(const FrameAudit::Frame& frame) const;
    static QString describe(const ExpectedWrite& expected);

private:
    const RegisterRow* rowAt(int address, bool coil) const;
    const RegisterRow* named(const QString& name) const;

    const RegisterMap* m_map;
    QHash<int, int> m_registers; // address -> first row position
    QHash<int, int> m_coils;
};
