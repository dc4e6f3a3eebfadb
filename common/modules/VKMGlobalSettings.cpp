/*
 * Reduces a stored setting to a double, with 0 for what is no number, then picks the fallback or
 * clamps it to the slider's range.
 */
#include "common/modules/VKMGlobalSettings.h"

#include <algorithm>
#include <cmath>

double vkm::valueInForce(const SliderRange& range, double stored) {
  // Written as a negation so that NaN, which fails every comparison, takes the fallback too.
  if (!(stored > 0) || !std::isfinite(stored)) return range.fallback;
  // With the interval range, 0.2 gives 1 and 50 gives 10.
  return std::clamp(stored, double(range.minimum), double(range.maximum));
}

namespace {
// Any number type, 64-bit unsigned included, and text that reads as one; 0
// for anything else.
double storedNumber(const QVariant& stored) {
  bool ok = false;
  const double value = stored.toDouble(&ok);
  return ok ? value : 0.0;
}
}  // namespace

double vkm::valueInForce(const SliderRange& range, const QVariant& stored) {
  return valueInForce(range, storedNumber(stored));
}

bool vkm::isUsableStoredValue(const QVariant& stored) {
  const double value = storedNumber(stored);
  return value > 0 && std::isfinite(value);
}

int vkm::sliderValueInForce(const SliderRange& range, const QVariant& stored) {
  // Rounded after clamping, so the step stays within the range; 2.5 gives 3.
  return int(std::lround(valueInForce(range, stored)));
}
