#include "write_check.h"

#include "core/codecs.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

WriteCheck::WriteCheck(const RegisterMap* map) : m_map(map) {
    for (int i = 0; i < map->size(); ++i) {
        const RegisterRow& row = map->row(i);
        if (row.isSection())
            continue;
        QHash<int, int>& index = row.isBit ? m_coils : m_registers;
        if (!index.contains(row.addr))
            index.insert(row.addr, i);
    }
}

const RegisterRow* WriteCheck::rowAt(int address, bool coil) const {
    const QHash<int, int>& index = coil ? m_coils : m_registers;
    const auto it = index.constFind(address);
    return it == index.constEnd() ? nullptr : &m_map->row(*it);
}

const RegisterRow* WriteCheck::named(const QString& name) const {
    const RegisterRow* row = m_map->findRow(name);
    if (!row)
        ADD_FAILURE() << "no register for " << name.toStdString();
    return row;
}

ExpectedWrite WriteCheck::word(const QString& name, int word) const {
    ExpectedWrite e;
    e.what = QStringLiteral("%1 = word %2").arg(name).arg(word);
    if (const RegisterRow* row = named(name))
        e.address = row->addr;
    e.words = {word};
    return e;
}

ExpectedWrite WriteCheck::pair(const QString& name, double value, double tolerance) const {
    ExpectedWrite e;
    e.what = QStringLiteral("%1 = %2").arg(name).arg(value, 0, 'f', 4);
    if (const RegisterRow* row = named(name))
        e.address = row->addr;
    e.count = 2;
    e.pair = true;
    e.value = value;
    e.tolerance = tolerance;
    return e;
}

ExpectedWrite WriteCheck::coil(const QString& name, int bit) const {
    ExpectedWrite e;
    e.what = QStringLiteral("%1 = %2").arg(name).arg(bit);
    e.coils = true;
    if (const RegisterRow* row = named(name))
        e.address = row->addr;
    e.words = {bit};
    return e;
}

bool WriteCheck::matches(const ExpectedWrite& e, const FrameAudit::Frame& f) const {
    if (!f.valid || (e.coils ? !f.isCoilWrite() : !f.isRegisterWrite()) || f.address != e.address ||
        f.count != e.count || f.values.size() != e.count)
        return false;
    for (int i = 0; i < e.words.size() && i < f.values.size(); ++i) {
        if (e.words.at(i) >= 0 && e.words.at(i) != f.values.at(i))
            return false;
    }
    if (e.pair) {
        const RegisterRow* high = rowAt(f.address, false);
        const RegisterRow* low = rowAt(f.address + 1, false);
        if (!high || !low)
            return false;
        const double sent = Codec::decodePair(f.values.at(0), f.values.at(1), *high, *low);
        return std::fabs(sent - e.value) <= e.tolerance;
    }
    return true;
}

QString WriteCheck::mismatch(const QVector<ExpectedWrite>& expected,
                             const QVector<FrameAudit::Frame>& writes) const {
    // The longest run of frames that are the expected writes in their order; whatever is left
    // over on either side is missing or unexpected.
    const int n = int(expected.size());
    const int m = int(writes.size());
    QVector<int> common((n + 1) * (m + 1), 0);
    const auto at = [m](int i, int j) { return i * (m + 1) + j; };
    for (int i = n - 1; i >= 0; --i) {
        for (int j = m - 1; j >= 0; --j) {
            common[at(i, j)] = matches(expected.at(i), writes.at(j))
                                   ? common[at(i + 1, j + 1)] + 1
                                   : std::max(common[at(i + 1, j)], common[at(i, j + 1)]);
        }
    }
    if (common[at(0, 0)] == n && n == m)
        return QString();
    QVector<int> missing;
    QVector<int> unexpected;
    int i = 0;
    int j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && matches(expected.at(i), writes.at(j)) &&
            common[at(i, j)] == common[at(i + 1, j + 1)] + 1) {
            ++i;
            ++j;
        } else if (j < m && (i == n || common[at(i, j + 1)] >= common[at(i + 1, j)])) {
            unexpected << j++;
        } else {
            missing << i++;
        }
    }

    QString text;
    if (!missing.isEmpty()) {
        text += QStringLiteral("missing:\n");
        for (int k : missing)
            text += QStringLiteral("  ") + describe(expected.at(k)) + QLatin1Char('\n');
    }
    if (!unexpected.isEmpty()) {
        text += QStringLiteral("unexpected writes:\n");
        for (int k : unexpected) {
            const FrameAudit::Frame& f = writes.at(k);
            text += QStringLiteral("  %1\n      %2\n").arg(f.describe(), decode(f));
            // The same block with other values: which words differ.
            for (int e : missing) {
                const ExpectedWrite& x = expected.at(e);
                if (x.coils != f.isCoilWrite() || x.address != f.address || x.count != f.count ||
                    x.words.size() != f.values.size())
                    continue;
                for (int w = 0; w < x.words.size(); ++w) {
                    if (x.words.at(w) >= 0 && x.words.at(w) != f.values.at(w)) {
                        const RegisterRow* row = rowAt(f.address + w, x.coils);
                        text += QStringLiteral("      @%1 %2: sent %3, expected %4\n")
                                    .arg(f.address + w)
                                    .arg(row ? row->name2 : QStringLiteral("?"))
                                    .arg(f.values.at(w))
                                    .arg(x.words.at(w));
                    }
                }
            }
        }
    }
    text += QStringLiteral("expected %1 write(s), sent %2").arg(n).arg(m);
    return text;
}

QString WriteCheck::decode(const FrameAudit::Frame& f) const {
    if (!f.valid)
        return QStringLiteral("(does not decode)");
    const bool coil = f.isCoilWrite();
    QStringList parts;
    for (int i = 0; i < f.values.size(); ++i) {
        const int address = f.address + i;
        const RegisterRow* row = rowAt(address, coil);
        if (!row) {
            parts << QStringLiteral("@%1 (no parameter) = %2").arg(address).arg(f.values.at(i));
            continue;
        }
        if (coil) {
            parts << QStringLiteral("%1 = %2").arg(row->name2).arg(f.values.at(i));
            continue;
        }
        const RegisterRow* low = rowAt(address + 1, false);
        if (row->isPairHigh() && low && i + 1 < f.values.size()) {
            parts << QStringLiteral("%1 = %2")
                         .arg(row->name2)
                         .arg(Codec::decodePair(f.values.at(i), f.values.at(i + 1), *row, *low), 0,
                              'f', 4);
            ++i;
            continue;
        }
        parts << QStringLiteral("%1 = %2 (word %3)")
                     .arg(row->name2)
                     .arg(Codec::decodeSingle(f.values.at(i), *row))
                     .arg(f.values.at(i));
    }
    // A block write would fill a screen: the first registers say which it is.
    constexpr int shown = 6;
    if (parts.size() > shown) {
        const int more = int(parts.size()) - shown;
        parts = parts.mid(0, shown);
        parts << QStringLiteral("... and %1 more").arg(more);
    }
    return parts.join(QStringLiteral("; "));
}

QString WriteCheck::describe(const ExpectedWrite& e) {
    return QStringLiteral("%1 (%2 @%3 x%4)")
        .arg(e.what, e.coils ? QStringLiteral("coils") : QStringLiteral("registers"))
        .arg(e.address)
        .arg(e.count);
}
