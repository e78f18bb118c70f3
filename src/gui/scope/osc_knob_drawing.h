#pragma once

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QSize>

class QImage;

// Geometry and shading of the knob's picture, kept apart from its behaviour.
namespace OscKnobDrawing {

// The point at angle degrees (0 up, positive to the left) and radius from the centre.
QPointF polarPoint(int x, int y, double angle, double radius);
// Same, rounded to the nearest pixel.
QPoint polarPixel(int x, int y, double angle, double radius);

// A disc of radius r at (x, y) shaded from c1 at the rim point at `angle` to c2 at the opposite
// rim point: each colour part changes linearly along that diameter in whole-pixel steps and is
// constant across it.
void gradientDisc(QImage& image, int x, int y, int r, const QColor& c1, const QColor& c2,
                  double angle);

// Top-left corner of an upright scale label of the given size whose mark ends at radius
// markRadius: the label sits just inside the mark's end, on the side away from the centre.
QPoint uprightLabelCorner(int x, int y, double angle, int markRadius, QSize text);
// Top-left corner (before the turn) of a label turned along its mark: centred on the mark's
// line, one text height beyond its end.
QPoint rotatedLabelCorner(int x, int y, double angle, int markRadius, QSize text);

} // namespace OscKnobDrawing
