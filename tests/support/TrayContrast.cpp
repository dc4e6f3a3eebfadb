#include "tests/support/TrayContrast.h"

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
  plain.setDevicePixelRatio(1.0);
  p.drawImage(0, 0, plain);
  return out;
}

double glyphContrast(const QImage& shown, const QColor& bar) {
  std::vector<double> ratios;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) ratios.push_back(tv::wcag::contrastRatio(shown.pixelColor(x, y), bar));
  std::sort(ratios.begin(), ratios.end(), std::greater<>());
  return ratios.at(std::min<size_t>(3, ratios.size() - 1));
}

}  // namespace tvtest
