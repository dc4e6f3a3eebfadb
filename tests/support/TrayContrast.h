#pragma once
// How a status item's image reads on a panel of a known colour, measured as
// scripts/tray-contrast measures screenshots.
#include <QColor>
#include <QImage>

namespace tvtest {

// `image` as it shows on a panel of colour `bar`, pixel for pixel.
QImage onBar(const QImage& image, const QColor& bar);
// The contrast with `bar` that at least four pixels of `shown` reach (one
// stray pixel does not make an item readable).
double glyphContrast(const QImage& shown, const QColor& bar);
// The weakest glyph of an item's image on a panel of colour `bar`: each
// shape of ink (8-connected pixels, four or more, as a letter) reads by its
// strongest pixel; the lowest of these. 0 without any shape.
double weakestShapeContrast(const QImage& image, const QColor& bar);

// The colour most pixels of `area` of `image` hold: the ground of what is
// drawn there.
QColor commonestColour(const QImage& image, const QRect& area);

}  // namespace tvtest
