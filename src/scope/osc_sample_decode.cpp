#include "scope/osc_sample_decode.h"

#include "core/register_map.h"

#include <QtGlobal>

namespace OscSampleDecode {

int registerCount(const RegisterRow& row) {
    return row.isPairHigh() ? 2 : 1;
}

double decode(const RegisterMap& map, int position, int first, int second) {
    const RegisterRow& row = map.row(position);
    const int r = static_cast<qint16>(first & 0xFFFF);
    if (row.isPairHigh()) {
        // The sign flag plays no part: the high word is signed, the low word is not.
        const int next = map.next(position);
        const double lowScale = next >= 0 ? map.row(next).scale : 0.0;
        return r * row.scale + static_cast<quint16>(second & 0xFFFF) * lowScale;
    }
    const double s = row.scale;
    if (s == 0.0)
        return r + 1;
    if (row.isSigned()) {
        // Not word-sized (and not a pair half, see above): a signed byte in the low half of
        // the register. Taking the low byte makes $00FF and $FFFF both -1.
        if (!row.isWordSized())
            return static_cast<qint8>(first & 0xFF) * s;
        return r * s;
    }
    return static_cast<quint16>(first & 0xFFFF) * s;
}

} // namespace OscSampleDecode
