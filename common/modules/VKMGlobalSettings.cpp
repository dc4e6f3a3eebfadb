#include "common/modules/VKMGlobalSettings.h"

#include <algorithm>
#include <cmath>

double vkm::valueInForce(const SliderRange& range, double stored) {
  if (!(stored > 0) || !std::isfinite(stored)) return range.fallback;
  return std::clamp(stored, double(range.minimum), double(range.maximum));
}

double vkm::valueInForce(const SliderRange& range, const QVariant& stored) {
  // Any number type, 64-bit unsigned included, and text that reads as one.
  bool ok = false;
  const double value = stored.toDouble(&ok);
  return valueInForce(range, ok ? value : 0.0);
}

int vkm::sliderValueInForce(const SliderRange& range, const QVariant& stored) {
  return int(std::lround(valueInForce(range, stored)));
}
