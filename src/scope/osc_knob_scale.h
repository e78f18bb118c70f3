#pragma once

#include <QString>
#include <QVector>

// One position of a knob as the program uses it.
struct OscKnobPosition {
    double realValue = 0.0; // value * 10^exponent
    double angle = 0.0;     // angle of the position's scale mark, degrees
    double value = 0.0;     // the number shown on the scale
    double exponent = 0.0;
    QString dimension;
    QString hint;
};

using OscKnobPositions = QVector<OscKnobPosition>;

// One scale-code line read: the position's record (without its angle) and how its mark and
// label are drawn.
struct OscKnobScaleLine {
    OscKnobPosition record;
    bool shortMark = false;
    bool noLabel = false;
    bool rotated = false;
    int offsetX = 0;
    int offsetY = 0;
    int fontSize = 0;
};

namespace OscKnobScale {

// Reads a line of tags ("#v=0,5 #d=с #s"): each tag is '#', a letter in either case, an
// optional '=', and a value up to the next '#', trimmed. Numbers are read in the running
// locale and accept either decimal separator; a number that does not read leaves its tag
// without effect. A signed `#f` value changes fontSize, an unsigned one replaces it.
OscKnobScaleLine parse(const QString& line, int fontSize);

// The shortest decimal text of a scale value in the running locale ("0,1", "10").
QString valueText(double value);

} // namespace OscKnobScale
