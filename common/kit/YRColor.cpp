/*
 * Builds the colours of the palette on demand and holds no state of its own. Window-dependent
 * colours start from windowColor(), an index into the background tables; the luminance of the
 * entry found there decides whether labels are white or near-black, and the label ladder then
 * swaps in another alpha. The lightening and darkening methods read hue, saturation and brightness
 * through YRColorExtras and rebuild an opaque colour. The dark-theme test takes a separate path,
 * through the top-level widgets and the desktop appearance.
 */
#include "common/kit/YRColor.h"

#include "common/kit/YRColorExtras.h"
#include "common/modules/YRIsTodayExtenstion.h"
#include "common/modules/YROSVersion.h"
#include "platform/core/Perform.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QWidget>
#include <algorithm>

namespace {
QColor srgb(int r, int g, int b, double a = 1.0) {
  QColor c(r, g, b);
  c.setAlphaF(float(a));
  return c;
}
QColor withAlpha(QColor c, double a) {
  // An invalid colour passes through untouched, so it still means no colour. Otherwise the alpha
  // is replaced, not multiplied.
  if (!c.isValid()) return c;
  c.setAlphaF(float(a));
  return c;
}
QColor grey(double v, double a = 1.0) { return QColor::fromRgbF(float(v), float(v), float(v), float(a)); }
QColor hsb(double h, double s, double b) {
  // QColor::fromHsvF answers an invalid colour for values out of range, so each is clamped first.
  // The alpha is fixed at 1: a translucent input comes out opaque from the methods that end here.
  return QColor::fromHsvF(float(std::clamp(h, 0.0, 1.0)), float(std::clamp(s, 0.0, 1.0)),
                          float(std::clamp(b, 0.0, 1.0)), 1.0f);
}

// The appearance a window reports (its own when it has one, else the desktop's).
QString appearanceOf(QWidget* w) {
  if (tv::responds(w, "effectiveAppearance")) {
    const QString name = tv::perform(w, "effectiveAppearance").toString();
    // An empty name counts as no answer and falls through to the desktop's appearance.
    if (!name.isEmpty()) return name;
  }
  return tv::Appearance::instance().currentName();
}
}  // namespace

qint64 YRColor::currentRelease() { return YROSVersion::OSVersion(); }
QColor YRColor::whiteColor() { return tv::systemColors::white(); }

QColor YRColor::tintColor() {
  // The other choice, the focus-indicator colour (graphite tint, increased
  // contrast), is the accent at half strength here: it would only fade the
  // ring when the user asked for more contrast. The accent always.
  return YRColorExtras::colorWithComponents(tv::systemColors::alternateSelectedControl());
}

bool YRColor::isSystemDarkTheme() { return isSystemDarkThemeNewMethod(); }

bool YRColor::isSystemDarkThemeNewMethod() {
  const QString name = menuBarDarkTheme();
  // Tests for the two light names, so whatever else is reported counts as dark.
  return !(name == tv::appearanceName::Aqua || name == tv::appearanceName::VibrantLight);
}

QString YRColor::menuBarDarkTheme() {
  const bool extension = YRIsTodayExtenstion::isTodayExtention();
  // The property a top-level widget must answer to be taken for the one in the menu bar; an
  // extension is recognised by a different one.
  const QByteArray selector = extension ? "pluginAppearance" : "statusItem";
  // Widgets exist only under a QApplication; with a plain core application, or none, the desktop's
  // appearance is used. The first widget that answers wins.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (tv::responds(w, selector)) return appearanceOf(w);
  }
  return tv::Appearance::instance().currentName();
}

QColor YRColor::redColor() { return QColor(255, 0, 0); }
QColor YRColor::blackColor() { return withAlpha(tv::systemColors::black(), 0.92); }
QColor YRColor::lightColor() { return srgb(252, 252, 252); }
QColor YRColor::darkColor() { return srgb(38, 38, 38); }
QColor YRColor::ledGreenColorRegular() { return srgb(67, 197, 39); }
QColor YRColor::ledRedColorRegular() { return srgb(246, 70, 52); }
QColor YRColor::ledAmberColorRegular() { return srgb(253, 195, 45); }
QColor YRColor::ledGreenColorDaltonien() { return srgb(73, 53, 195); }
QColor YRColor::ledRedColorDaltonien() { return srgb(227, 52, 34); }
QColor YRColor::ledAmberColorDaltonien() { return ledAmberColorRegular(); }
QColor YRColor::ledGreenColor() {
  return isColorBlindModeActivated() ? ledGreenColorDaltonien() : ledGreenColorRegular();
}
QColor YRColor::ledRedColor() { return isColorBlindModeActivated() ? ledRedColorDaltonien() : ledRedColorRegular(); }
QColor YRColor::ledAmberColor() {
  return isColorBlindModeActivated() ? ledAmberColorDaltonien() : ledAmberColorRegular();
}
// Constant, so the three LED getters return their regular set; they all branch on this one method.
bool YRColor::isColorBlindModeActivated() { return false; }
QColor YRColor::yrSenaryledRedColor() { return withAlpha(ledRedColor(), 0.5); }
QColor YRColor::darkTintColor() { return srgb(255, 153, 0); }
QColor YRColor::touchbarGrayColor() { return srgb(51, 51, 51); }
QColor YRColor::grayColorTransparencyOverlay() { return srgb(160, 160, 160, 0.13); }
QColor YRColor::linkColor() { return YRColorExtras::colorWithComponents(tv::systemColors::link()); }
QColor YRColor::nonKeyWindowtintColor() { return YRColorExtras::colorWithComponents(yrSeptenaryLabelColor()); }
QColor YRColor::menubarHighlightColor() { return tv::systemColors::alternateSelectedControl().toRgb(); }

QColor YRColor::randomColor() {
  // The remainder runs from 0 to 254, so a component lies between 0 and 254/255.
  auto component = [] { return double(QRandomGenerator::global()->generate() % 255) / 255.0; };
  const double r = component(), g = component(), b = component();
  return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

// Contrast follows the window palette, not the system theme: with windowColor() at 1 the
// background is white and the label is black at 0.92 alpha.
QColor YRColor::yrLabelColor() { return isBackgroundDark() ? whiteColor() : blackColor(); }
QColor YRColor::yrInvLabelColor() { return isBackgroundDark() ? blackColor() : whiteColor(); }
// Each rung replaces the label's alpha instead of scaling it: on a light background this is black
// at 0.9, not 0.92 * 0.9 = 0.828. The rungs below and the inverted ladder work the same way.
QColor YRColor::yrSecondaryLabelColor() { return withAlpha(yrLabelColor(), 0.9); }
QColor YRColor::yrTertiaryLabelColor() { return withAlpha(yrLabelColor(), 0.8); }
QColor YRColor::yrQuaternaryLabelColor() { return withAlpha(yrLabelColor(), 0.7); }
QColor YRColor::yrQuinaryLabelColor() { return withAlpha(yrLabelColor(), 0.6); }
QColor YRColor::yrSenaryLabelColor() { return withAlpha(yrLabelColor(), 0.5); }
QColor YRColor::yrSeptenaryLabelColor() { return withAlpha(yrLabelColor(), 0.4); }
QColor YRColor::yrOctonaryLabelColor() { return withAlpha(yrLabelColor(), 0.3); }
QColor YRColor::yrNonaryLabelColor() { return withAlpha(yrLabelColor(), 0.2); }
QColor YRColor::yrDenaryLabelColor() { return withAlpha(yrLabelColor(), 0.1); }
QColor YRColor::yrDenaryPlusLabelColor() { return withAlpha(yrLabelColor(), 0.05); }
QColor YRColor::yrInvSecondaryLabelColor() { return withAlpha(yrInvLabelColor(), 0.9); }
QColor YRColor::yrInvTertiaryLabelColor() { return withAlpha(yrInvLabelColor(), 0.8); }
QColor YRColor::yrInvQuaternaryLabelColor() { return withAlpha(yrInvLabelColor(), 0.7); }
QColor YRColor::yrInvQuinaryLabelColor() { return withAlpha(yrInvLabelColor(), 0.6); }
QColor YRColor::yrInvSenaryLabelColor() { return withAlpha(yrInvLabelColor(), 0.5); }
QColor YRColor::yrInvSeptenaryLabelColor() { return withAlpha(yrInvLabelColor(), 0.4); }
QColor YRColor::yrInvOctonaryLabelColor() { return withAlpha(yrInvLabelColor(), 0.3); }
QColor YRColor::yrInvNonaryLabelColor() { return withAlpha(yrInvLabelColor(), 0.2); }
QColor YRColor::yrInvDenaryLabelColor() { return withAlpha(yrInvLabelColor(), 0.1); }
QColor YRColor::yrInvDenaryPlusLabelColor() { return withAlpha(yrInvLabelColor(), 0.05); }
QColor YRColor::knobOverlayColor() { return yrInvOctonaryLabelColor(); }

// The index the window-dependent getters look up. Changing it changes backgrounds, overlays and
// shadow and, through isBackgroundDark(), every label colour.
quint64 YRColor::windowColor() { return 1; }

QColor YRColor::backgroundColorWithoutTransparency(quint64 index) {
  switch (index) {
    case 0:
      return srgb(40, 40, 40);
    case 1:
      return srgb(255, 255, 255);
    case 2:
      return srgb(40, 45, 55);
    case 3:
      return srgb(0, 0, 0);
    default:
      // An unknown index gives no colour; isColorDark() reads that as black and so as dark.
      return {};
  }
}

QColor YRColor::backgroundColor(quint64 index) {
  if (index <= 3) return backgroundColorWithoutTransparency(index);
  // Fully transparent entries still carry RGB values, because isColorDark() ignores alpha: these
  // count as dark, while 11 with its 250 grey counts as light.
  if (index == 10 || index == 12 || index == 13) return srgb(0, 0, 0, 0);
  if (index == 11) return srgb(250, 250, 250, 0);
  return {};
}

QColor YRColor::darkerBackgroundOverlayForColor(quint64 index) {
  switch (index) {
    case 0:
      return grey(0.2);
    case 1:
      return srgb(246, 246, 246);
    case 2:
      return srgb(50, 55, 65);
    case 3:
      return srgb(18, 18, 18);
    case 10:
    case 12:
    case 13:
      return srgb(45, 45, 45);
    case 11:
      return srgb(236, 236, 236);
    default:
      // Unlike the background tables, an unknown index still yields a usable dark grey.
      return srgb(61, 61, 61);
  }
}

// Every entry here has an alpha of 0.95. The RGB values are not simply those of
// darkerBackgroundOverlayForColor(): 10, 12 and 13 use 61 instead of 45, 11 uses 246 instead of
// 236, and the default differs too, so edit both tables with care.
QColor YRColor::darkerBackgroundOverlayNoTransparenctyForColor(quint64 index) {
  switch (index) {
    case 0:
      return grey(0.2, 0.95);
    case 1:
      return srgb(246, 246, 246, 0.95);
    case 2:
      return srgb(50, 55, 65, 0.95);
    case 3:
      return srgb(18, 18, 18, 0.95);
    case 10:
    case 12:
    case 13:
      return srgb(61, 61, 61, 0.95);
    case 11:
      return srgb(246, 246, 246, 0.95);
    default:
      return grey(0.2, 0.95);
  }
}

QColor YRColor::backgroundColorColored() { return backgroundColor(windowColor()); }
QColor YRColor::backgroundColorColoredNoTransparency() { return backgroundColorColored(); }
QColor YRColor::backgroundSegmentedColorColored() { return backgroundColorWithoutTransparency(windowColor()); }
QColor YRColor::darkerBackgroundOverlay() { return darkerBackgroundOverlayForColor(windowColor()); }
QColor YRColor::unitViewShadowColor() { return withAlpha(windowColor() == 1 ? whiteColor() : blackColor(), 0.5); }

// Decides between the label and inverted label colours, so it must not itself depend on them.
bool YRColor::isBackgroundDark() { return isColorDark(backgroundColorColored()); }

bool YRColor::isColorDark(const QColor& color) {
  const QColor c = YRColorExtras::colorWithComponents(color);
  // Weighted luminance from 0 to 1, the weights adding up to 1. For (40, 45, 55) it is about
  // 0.175, and 1 - 0.175 = 0.825 makes the colour dark.
  const double l = 0.299 * YRColorExtras::extraredComponent(c) + 0.587 * YRColorExtras::extragreenComponent(c) +
                   0.114 * YRColorExtras::extrablueComponent(c);
  // A luminance of exactly 0.5 counts as dark.
  return 1.0 - l >= 0.5;
}

// Converts to RGB first, so colours given in another model are read alike; an invalid colour gives
// 0. The green and blue getters do the same.
double YRColor::yrRedComponent(const QColor& color) {
  return YRColorExtras::extraredComponent(YRColorExtras::colorWithComponents(color));
}
double YRColor::yrGreenComponent(const QColor& color) {
  return YRColorExtras::extragreenComponent(YRColorExtras::colorWithComponents(color));
}
double YRColor::yrBlueComponent(const QColor& color) {
  return YRColorExtras::extrablueComponent(YRColorExtras::colorWithComponents(color));
}

QColor YRColor::yrColorFromArrayColor(const QVariantList& hsba) {
  // Missing entries read as 0. That includes alpha, so a list of only three values gives a fully
  // transparent colour.
  auto at = [&](int i) { return i < hsba.size() ? hsba[i].toDouble() : 0.0; };
  return QColor::fromHsvF(float(std::clamp(at(0), 0.0, 1.0)), float(std::clamp(at(1), 0.0, 1.0)),
                          float(std::clamp(at(2), 0.0, 1.0)), float(std::clamp(at(3), 0.0, 1.0)));
}

QColor YRColor::lighterColor(const QColor& color, double intensity) {
  const double h = YRColorExtras::extrahueComponent(color), s = YRColorExtras::extrasaturationComponent(color);
  double b = YRColorExtras::extrabrightnessComponent(color);
  // Scaling cannot lift a brightness of 0, so black starts from 0.1: intensity 0.2 gives 0.12. A
  // brightness of 0.5 becomes 0.6, and 0.9 stops at 1.
  if (b == 0) b = 0.1;
  return hsb(h, s, std::min(b * (1 + intensity), 1.0));
}

QColor YRColor::lighterSaturColor(const QColor& color, double intensity) {
  const double h = YRColorExtras::extrahueComponent(color), b = YRColorExtras::extrabrightnessComponent(color);
  double s = YRColorExtras::extrasaturationComponent(color);
  if (s == 0) s = 0.1;
  // The intensity acts on saturation alone; brightness drops to 70% whatever it is. Saturation 0.8
  // and brightness 1 at intensity 0.5 become 0.4 and 0.7.
  return hsb(h, std::max(s * (1 - intensity), 0.0), std::max(b * 0.7, 0.0));
}

QColor YRColor::darkerColor(const QColor& color, double intensity) {
  const double h = YRColorExtras::extrahueComponent(color), s = YRColorExtras::extrasaturationComponent(color);
  const double b = YRColorExtras::extrabrightnessComponent(color);
  // Brightness 0.8 at intensity 0.25 becomes 0.6; an intensity of 1 or more gives black.
  return hsb(h, s, std::max(b * (1 - intensity), 0.0));
}

QColor YRColor::lighterColor(const QColor& color, double intensity, double) {
  const double h = YRColorExtras::extrahueComponent(color), s = YRColorExtras::extrasaturationComponent(color);
  double b = YRColorExtras::extrabrightnessComponent(color);
  if (b == 0) b = 0.1;
  // The extra argument merely selects this overload. Here the intensity also lowers saturation, so
  // the colour moves towards white: saturation 0.5 and brightness 0.5 at 0.2 become 0.4 and 0.6.
  return hsb(h, std::max(s * (1 - intensity), 0.0), std::min(b * (1 + intensity), 1.0));
}

QColor YRColor::darkerColor(const QColor& color, double intensity, double) {
  const double h = YRColorExtras::extrahueComponent(color), s = YRColorExtras::extrasaturationComponent(color);
  const double b = YRColorExtras::extrabrightnessComponent(color);
  // Saturation and brightness shrink by the same factor, so the result is greyer as well as darker
  // than that of the two-argument overload.
  return hsb(h, std::max(s * (1 - intensity), 0.0), std::max(b * (1 - intensity), 0.0));
}

QColor YRColor::lighterDarkerColor(const QColor& color, double intensity) {
  // Moves the colour away from its own end of the scale: at intensity 0.2 black rises to
  // brightness 0.12 and white falls to 0.8.
  return isColorDark(color) ? lighterColor(color, intensity) : darkerColor(color, intensity);
}
