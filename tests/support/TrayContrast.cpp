/*
 * Measures legibility by flattening an image onto an opaque bar colour and taking WCAG contrast
 * ratios pixel by pixel. The per-shape measure finds shapes through the source image's alpha but
 * reads their colours from the flattened copy. The functions share no state.
 */
#include "tests/support/TrayContrast.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/gui/Color.h"

namespace tvtest {

QImage onBar(const QImage& image, const QColor& bar) {
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(bar);
  QPainter p(&out);
  QImage plain = image;
  // At a ratio of 2 the painter would draw the image at half size, breaking the pixel-for-pixel
  // match.
  plain.setDevicePixelRatio(1.0);
  p.drawImage(0, 0, plain);
  return out;
}

double glyphContrast(const QImage& shown, const QColor& bar) {
  std::vector<double> ratios;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) ratios.push_back(tv::wcag::contrastRatio(shown.pixelColor(x, y), bar));
  std::sort(ratios.begin(), ratios.end(), std::greater<>());
  // Sorted ratios 9, 7, 5, 3, 1 give 3, the fourth; with fewer than four pixels the lowest counts.
  return ratios.at(std::min<size_t>(3, ratios.size() - 1));
}

double weakestShapeContrast(const QImage& image, const QColor& bar) {
  const QImage shown = onBar(image, bar);
  const int w = image.width(), h = image.height();
  std::vector<char> seen(size_t(w) * size_t(h), 0);
  double weakest = 0;
  bool any = false;
  for (int y0 = 0; y0 < h; ++y0)
    for (int x0 = 0; x0 < w; ++x0) {
      if (seen[size_t(y0 * w + x0)] || image.pixelColor(x0, y0).alpha() == 0) continue;
      std::vector<int> stack{y0 * w + x0};
      // Marked when pushed, not when popped, so no pixel is stacked or counted twice.
      seen[size_t(y0 * w + x0)] = 1;
      int pixels = 0;
      double strongest = 1;
      while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const int x = i % w, y = i / w;
        ++pixels;
        strongest = std::max(strongest, tv::wcag::contrastRatio(shown.pixelColor(x, y), bar));
        for (int j = -1; j <= 1; ++j)
          for (int k = -1; k <= 1; ++k) {
            const int nx = x + k, ny = y + j;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny * w + nx)]) continue;
            if (image.pixelColor(nx, ny).alpha() == 0) continue;
            seen[size_t(ny * w + nx)] = 1;
            stack.push_back(ny * w + nx);
          }
      }
      if (pixels < 4) continue;
      // The first shape replaces the initial 0, which would otherwise win every minimum.
      weakest = any ? std::min(weakest, strongest) : strongest;
      any = true;
    }
  return weakest;
}

QColor commonestColour(const QImage& image, const QRect& area) {
  QHash<QRgb, int> counts;
  // Clipping keeps pixel() in range; an area wholly outside yields transparent black.
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
  QRgb commonest = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), commonest = it.key();
  return QColor::fromRgba(commonest);
}

}  // namespace tvtest
