#include "scope/osc_knob_scale.h"

#include "core/number_text.h"

#include <cmath>

namespace {

bool readNumber(const QString& text, double* value) {
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double v = NumberText::toNumber(text, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool readInteger(const QString& text, int* value) {
    double v = 0.0;
    if (!readNumber(text, &v) || v != std::trunc(v) || std::fabs(v) > 1.0e6)
        return false;
    *value = static_cast<int>(v);
    return true;
}

void applyTag(QChar tag, const QString& text, OscKnobScaleLine& line) {
    switch (tag.toLower().unicode()) {
    case 'v':
        readNumber(text, &line.record.value);
        break;
    case 'e':
        readNumber(text, &line.record.exponent);
        break;
    case 'd':
        line.record.dimension = text;
        break;
    case 'h':
        line.record.hint = text;
        break;
    case 's':
        line.shortMark = true;
        break;
    case 'p':
        line.noLabel = true;
        break;
    case 'r':
        line.rotated = true;
        break;
    case 'x':
        readInteger(text, &line.offsetX);
        break;
    case 'y':
        readInteger(text, &line.offsetY);
        break;
    case 'f': {
        int size = 0;
        if (!readInteger(text, &size))
            break;
        const bool relative =
            text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'));
        line.fontSize = relative ? line.fontSize + size : size;
        break;
    }
    default:
        break;
    }
}

} // namespace

namespace OscKnobScale {

OscKnobScaleLine parse(const QString& text, int fontSize) {
    OscKnobScaleLine line;
    line.fontSize = fontSize;
    int pos = text.indexOf(QLatin1Char('#'));
    while (pos >= 0) {
        const int next = text.indexOf(QLatin1Char('#'), pos + 1);
        const QString part = text.mid(pos + 1, next < 0 ? -1 : next - pos - 1);
        pos = next;
        if (part.isEmpty() || !part.at(0).isLetter())
            continue;
        QString value = part.mid(1);
        if (value.startsWith(QLatin1Char('=')))
            value.remove(0, 1);
        applyTag(part.at(0), value.trimmed(), line);
    }
    line.record.realValue = line.record.value * std::pow(10.0, line.record.exponent);
    return line;
}

QString valueText(double value) {
    return NumberText::fromNumber(value);
}

} // namespace OscKnobScale
