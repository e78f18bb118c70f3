#include "codecs.h"

#include "number_text.h"

#include <cmath>

namespace Codec {

namespace {
qint16 asSigned(int w) {
    return static_cast<qint16>(static_cast<quint16>(w & 0xFFFF));
}
quint16 asUnsigned(int w) {
    return static_cast<quint16>(w & 0xFFFF);
}
} // namespace

double decodeSingle(int w, const RegisterRow& row) {
    const int s = asSigned(w);
    const double k = row.scale;
    if (k == 0.0)
        return s + 1; // index coding: a stored 0 reads as choice 1
    if (row.isSigned()) {
        int v = s;
        if (!row.isPairHigh() && !row.isWordSized()) // a signed byte
            v = (s & 0x80) ? (s & 0xFF) - 256 : (s & 0xFF);
        return v * k;
    }
    return asUnsigned(w) * k;
}

double decodePair(int high, int low, const RegisterRow& highRow, const RegisterRow& lowRow) {
    return asSigned(high) * highRow.scale + asUnsigned(low) * lowRow.scale;
}

quint16 encodeSingle(double value, const RegisterRow& row) {
    const double k = row.scale;
    const double n =
        k != 0.0 ? NumberText::roundHalfEven(value / k) : NumberText::roundHalfEven(value) - 1;
    if (!std::isfinite(n))
        return 0;
    // Cut to the low 16 bits, two's complement for negative numbers.
    const long long i = static_cast<long long>(std::fmod(n, 4294967296.0));
    return static_cast<quint16>(static_cast<unsigned long long>(i) & 0xFFFF);
}

std::pair<quint16, quint16> encodePair(double value, const RegisterRow& lowRow) {
    const double kl = lowRow.scale;
    double n = kl != 0.0 ? NumberText::roundHalfEven(value / kl) : NumberText::roundHalfEven(value);
    if (!std::isfinite(n))
        n = 0;
    const quint32 bits = static_cast<quint32>(static_cast<qint64>(std::fmod(n, 4294967296.0)));
    return {static_cast<quint16>(bits >> 16), static_cast<quint16>(bits & 0xFFFF)};
}

bool fitsSingle(double value, const RegisterRow& row) {
    const double k = row.scale;
    const double n =
        k != 0.0 ? NumberText::roundHalfEven(value / k) : NumberText::roundHalfEven(value) - 1;
    if (!std::isfinite(n))
        return false;
    double low = 0.0;
    double high = 65535.0;
    // The same cases as decodeSingle.
    if (k == 0.0 || (row.isSigned() && (row.isPairHigh() || row.isWordSized()))) {
        low = -32768.0;
        high = 32767.0;
    } else if (row.isSigned()) { // a signed byte
        low = -128.0;
        high = 127.0;
    }
    return n >= low && n <= high;
}

bool fitsPair(double value, const RegisterRow& lowRow) {
    const double kl = lowRow.scale;
    const double n =
        kl != 0.0 ? NumberText::roundHalfEven(value / kl) : NumberText::roundHalfEven(value);
    return std::isfinite(n) && n >= -2147483648.0 && n <= 2147483647.0;
}

int speedFactor(const QString& name2, SchemaType schemaType) {
    if (schemaType != SchemaType::Sio || name2.isEmpty())
        return 1;
    static const char* const bases[] = {"Nrnom", "Nrmax", "RS_L_ogr_2zone", "ZI_Nr_2zone"};
    const QChar last = name2.back();
    if (last < QLatin1Char('1') || last > QLatin1Char('4'))
        return 1;
    const QStringView base = QStringView(name2).chopped(1);
    for (const char* b : bases) {
        if (base == QLatin1String(b))
            return 4;
    }
    return 1;
}

double decodeMonitor(int w, const RegisterRow& row) {
    const double raw = row.isSigned() ? asSigned(w) : asUnsigned(w);
    return raw * row.scale;
}

} // namespace Codec
