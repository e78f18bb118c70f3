// Feeds arbitrary bytes to the register-map loader. A map either loads with every row sound or
// is refused empty; on a loaded map every resolvable block gives each row its own address, and
// the codecs take every row's flags and scale.
#include "core/codecs.h"
#include "core/register_map.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void checkRow(const RegisterRow& row) {
    check(row.addr >= 0 && row.addr <= 65535);
    check(row.flags.size() == 10);
    check(!row.name2.trimmed().isEmpty());
    check(std::isfinite(row.scale));
}

void checkRange(const RegisterMap& map, const QString& first, const QString& last) {
    RegisterRange range;
    QString why;
    if (!map.range(first, last, &range, &why)) {
        check(!why.isEmpty());
        return;
    }
    check(range.rows.size() == range.registers.size());
    check(!range.rows.isEmpty());
    check(map.row(range.rows.first()).name2 == first);
    int next = range.start;
    for (int k = 0; k < range.rows.size(); ++k) {
        const RegisterRow& row = map.row(range.rows[k]);
        if (row.isSection()) {
            check(range.registers[k] == -1);
            continue;
        }
        // Nothing shifts: a row's register is its own address, one after another.
        check(range.registers[k] == row.addr);
        check(range.registers[k] == next);
        ++next;
    }
    check(range.count >= 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterMap map;
    QString error;
    const bool loaded =
        map.loadFromData(QByteArray(reinterpret_cast<const char*>(data), int(size)), &error);
    if (!loaded) {
        check(!error.isEmpty());
        check(!map.isLoaded() && map.size() == 0);
        return 0;
    }
    check(map.rowErrors().isEmpty());
    const int n = map.size();
    for (int i = 0; i < n; ++i) {
        const RegisterRow& row = map.row(i);
        checkRow(row);
        if (i > 0)
            check(row.id > map.row(i - 1).id);
        // The first row of a name is what a lookup finds.
        const int found = map.find(row.name2);
        check(found >= 0 && found <= i && map.row(found).name2 == row.name2);
        check(map.findFrom(row.name2, i) == i);
    }
    // Blocks from every row to a few rows on, as the transfer tables lay them.
    for (int i = 0; i < n && i < 256; ++i) {
        for (int span : {0, 1, 2, 5, 17}) {
            if (i + span < n)
                checkRange(map, map.row(i).name2, map.row(i + span).name2);
        }
    }
    for (int i = 0; i < n && i < 256; ++i) {
        const RegisterRow& row = map.row(i);
        for (int word : {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF}) {
            const double v = Codec::decodeSingle(word, row);
            Codec::encodeSingle(v, row);
            Codec::encodeSingle(v * 1e300, row);
            Codec::decodeMonitor(word, row);
            if (i + 1 < n) {
                const double p = Codec::decodePair(word, word ^ 0x5A5A, row, map.row(i + 1));
                Codec::encodePair(p, map.row(i + 1));
                Codec::encodePair(-p * 1e300, map.row(i + 1));
            }
        }
    }
    return 0;
}
