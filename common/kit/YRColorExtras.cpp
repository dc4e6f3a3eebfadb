/*
 * Gives the palette one way to read colours that may be invalid or in another colour model.
 * Conversion keeps an invalid colour invalid, while each getter answers 0 for it, so it reads as
 * transparent black.
 */
#include "common/kit/YRColorExtras.h"

#include <algorithm>

QColor YRColorExtras::colorWithComponents(const QColor& color) {
  if (!color.isValid()) return {};
  return color.toRgb();
}

double YRColorExtras::extrahueComponent(const QColor& color) {
  // The 0 matters to callers that rebuild a colour from its parts and need a hue within 0 to 1.
  return color.isValid() ? std::max(0.0, double(color.hsvHueF())) : 0.0;
}
double YRColorExtras::extrasaturationComponent(const QColor& color) {
  return color.isValid() ? color.hsvSaturationF() : 0.0;
}
double YRColorExtras::extrabrightnessComponent(const QColor& color) { return color.isValid() ? color.valueF() : 0.0; }
double YRColorExtras::extraalphaComponent(const QColor& color) { return color.isValid() ? color.alphaF() : 0.0; }
double YRColorExtras::extraredComponent(const QColor& color) { return color.isValid() ? color.redF() : 0.0; }
double YRColorExtras::extragreenComponent(const QColor& color) { return color.isValid() ? color.greenF() : 0.0; }
double YRColorExtras::extrablueComponent(const QColor& color) { return color.isValid() ? color.blueF() : 0.0; }
