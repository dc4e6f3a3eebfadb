#pragma once
// What every colour offers the palette: conversion to the generic RGB space
// (sRGB here) and component getters read from the colour as it is.
#include <QColor>

class YRColorExtras {
 public:
  // Invalid (nil) for a colour that cannot be converted.
  static QColor colorWithComponents(const QColor& color);
  // Hue is 0 for greys, where Qt answers -1.
  static double extrahueComponent(const QColor& color);
  static double extrasaturationComponent(const QColor& color);
  static double extrabrightnessComponent(const QColor& color);
  static double extraalphaComponent(const QColor& color);
  static double extraredComponent(const QColor& color);
  static double extragreenComponent(const QColor& color);
  static double extrablueComponent(const QColor& color);
};
