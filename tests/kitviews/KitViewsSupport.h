#pragma once
// Helpers of the kit-view tests: renderings read in the views' y-up points,
// and views that count the redraws they ask for.
#include "platform/gui/View.h"
#include "tests/support/TestSupport.h"

#include <QColor>
#include <QImage>
#include <cmath>

namespace kv {

// The pixel whose lower-left corner is the y-up point (x, y) of a 1x rendering.
inline QColor pixelAt(const QImage& image, double x, double y) {
  const int px = int(std::floor(x));
  const int py = image.height() - 1 - int(std::floor(y));
  if (px < 0 || py < 0 || px >= image.width() || py >= image.height()) return QColor();
  return image.pixelColor(px, py);
}

inline QImage render(QWidget* w) { return tv::renderToImage(w, 1.0); }

inline bool painted(const QColor& c) { return c.isValid() && c.alpha() > 128; }
inline bool blank(const QColor& c) { return !c.isValid() || c.alpha() < 20; }

// Same colour within a few steps per channel (edges are antialiased).
inline bool near(const QColor& a, const QColor& b, int eps = 6) {
  return std::abs(a.red() - b.red()) <= eps && std::abs(a.green() - b.green()) <= eps &&
         std::abs(a.blue() - b.blue()) <= eps && std::abs(a.alpha() - b.alpha()) <= eps;
}

inline QColor rgba(int r, int g, int b, double a = 1.0) {
  QColor c(r, g, b);
  c.setAlphaF(float(a));
  return c;
}

// A view that counts its redraw requests.
template <class V>
class Counting : public V {
 public:
  using V::V;
  int redraws = 0;
  void setNeedsDisplay(bool needs) override {
    if (needs) ++redraws;
    V::setNeedsDisplay(needs);
  }
};

}  // namespace kv
