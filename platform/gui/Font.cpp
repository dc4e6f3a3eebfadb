/*
 * Turns a weight on the platform's scale into Qt's by a table, then builds the system font at that
 * weight and size.
 */
#include "platform/gui/Font.h"

#include <QFontDatabase>
#include <cmath>

namespace tv {

int qtFontWeight(double weight) {
  static constexpr double kPlatform[] = {-0.8, -0.6, -0.4, 0.0, 0.23, 0.3, 0.4, 0.56, 0.62};
  static constexpr int kQt[] = {100, 200, 300, 400, 500, 600, 700, 800, 900};
  constexpr int n = 9;
  // The negated test also sends NaN to the lightest weight.
  if (!(weight > kPlatform[0])) return kQt[0];
  if (weight >= kPlatform[n - 1]) return kQt[n - 1];
  for (int i = 1; i < n; ++i) {
    if (weight <= kPlatform[i]) {
      // Weights between two entries are interpolated: 0.35 lies halfway from 0.3 to 0.4 and gives
      // 650.
      const double t = (weight - kPlatform[i - 1]) / (kPlatform[i] - kPlatform[i - 1]);
      return int(std::lround(kQt[i - 1] + t * (kQt[i] - kQt[i - 1])));
    }
  }
  return 400;
}

QFont systemFont(double weight, double size) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setWeight(QFont::Weight(qtFontWeight(weight)));
  // A size in points is that many logical pixels, whatever the screen's DPI.
  if (size > 0) {
    // setPixelSize takes whole numbers only; 12.5 is set as 9.375 points instead.
    if (std::abs(size - std::round(size)) < 1e-3)
      font.setPixelSize(int(std::lround(size)));
    else
      font.setPointSizeF(size * 72.0 / 96.0);
  }
  return font;
}

}  // namespace tv
