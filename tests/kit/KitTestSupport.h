#pragma once
// Helpers of the drawing-kit tests: pixels of offscreen renderings read in the
// views' own y-up points.
#include "platform/gui/View.h"
#include "tests/support/TestSupport.h"

#include <QColor>
#include <QImage>
#include <cmath>

namespace kittest {

// The pixel under the y-up point (x, y) of an image rendered at `scale`; points
// name the pixel whose lower-left corner they are.
inline QColor pixelAt(const QImage& image, double x, double y, double scale = 1.0) {
  const int px = int(std::floor(x * scale));
  const int py = image.height() - 1 - int(std::floor(y * scale));
  if (px < 0 || py < 0 || px >= image.width() || py >= image.height()) return QColor();
  return image.pixelColor(px, py);
}

inline bool painted(const QColor& c) { return c.isValid() && c.alpha() > 128; }

inline bool near(double a, double b, double eps = 1e-3) { return std::abs(a - b) <= eps; }

inline bool sameColor(const QColor& a, const QColor& b, double eps = 2.0 / 255.0) {
  if (a.isValid() != b.isValid()) return false;
  if (!a.isValid()) return true;
  return near(a.redF(), b.redF(), eps) && near(a.greenF(), b.greenF(), eps) && near(a.blueF(), b.blueF(), eps) &&
         near(a.alphaF(), b.alphaF(), eps);
}

inline QString fixtureResources() { return tvtest::fixture(QStringLiteral("kit/Resources")); }

}  // namespace kittest
