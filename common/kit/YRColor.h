#pragma once
// The colour palette: fixed colours, alpha ladders for labels, a window palette
// by index, HSB lightening and darkening, a luminance test and whether the menu
// bar is dark. Class methods only; colours are made on every call. An invalid
// QColor stands for no colour (nil).
#include <QColor>
#include <QString>
#include <QVariant>

class YRColor {
 public:
  static qint64 currentRelease();
  static QColor whiteColor();
  static QColor tintColor();
  static bool isSystemDarkTheme();
  static bool isSystemDarkThemeNewMethod();
  // The name of the appearance the menu-bar test looks at.
  static QString menuBarDarkTheme();

  static QColor redColor();
  static QColor blackColor();
  static QColor lightColor();
  static QColor darkColor();
  static QColor ledGreenColorRegular();
  static QColor ledRedColorRegular();
  static QColor ledAmberColorRegular();
  static QColor ledGreenColorDaltonien();
  static QColor ledRedColorDaltonien();
  static QColor ledAmberColorDaltonien();
  static QColor ledGreenColor();
  static QColor ledRedColor();
  static QColor ledAmberColor();
  static bool isColorBlindModeActivated();
  static QColor yrSenaryledRedColor();
  static QColor darkTintColor();
  static QColor touchbarGrayColor();
  static QColor grayColorTransparencyOverlay();
  static QColor linkColor();
  static QColor nonKeyWindowtintColor();
  static QColor menubarHighlightColor();
  static QColor randomColor();

  static QColor yrLabelColor();
  static QColor yrInvLabelColor();
  static QColor yrSecondaryLabelColor();
  static QColor yrTertiaryLabelColor();
  static QColor yrQuaternaryLabelColor();
  static QColor yrQuinaryLabelColor();
  static QColor yrSenaryLabelColor();
  static QColor yrSeptenaryLabelColor();
  static QColor yrOctonaryLabelColor();
  static QColor yrNonaryLabelColor();
  static QColor yrDenaryLabelColor();
  static QColor yrDenaryPlusLabelColor();
  static QColor yrInvSecondaryLabelColor();
  static QColor yrInvTertiaryLabelColor();
  static QColor yrInvQuaternaryLabelColor();
  static QColor yrInvQuinaryLabelColor();
  static QColor yrInvSenaryLabelColor();
  static QColor yrInvSeptenaryLabelColor();
  static QColor yrInvOctonaryLabelColor();
  static QColor yrInvNonaryLabelColor();
  static QColor yrInvDenaryLabelColor();
  static QColor yrInvDenaryPlusLabelColor();
  static QColor knobOverlayColor();

  static quint64 windowColor();
  static QColor backgroundColorWithoutTransparency(quint64 index);
  static QColor backgroundColor(quint64 index);
  static QColor darkerBackgroundOverlayForColor(quint64 index);
  static QColor darkerBackgroundOverlayNoTransparenctyForColor(quint64 index);
  static QColor backgroundColorColored();
  static QColor backgroundColorColoredNoTransparency();
  static QColor backgroundSegmentedColorColored();
  static QColor darkerBackgroundOverlay();
  static QColor unitViewShadowColor();

  static bool isBackgroundDark();
  static bool isColorDark(const QColor& color);
  static double yrRedComponent(const QColor& color);
  static double yrGreenComponent(const QColor& color);
  static double yrBlueComponent(const QColor& color);
  static QColor yrColorFromArrayColor(const QVariantList& hsba);

  static QColor lighterColor(const QColor& color, double intensity);
  static QColor lighterSaturColor(const QColor& color, double intensity);
  static QColor darkerColor(const QColor& color, double intensity);
  // The saturation argument takes no part: no caller gives it a meaning.
  static QColor lighterColor(const QColor& color, double intensity, double saturation);
  static QColor darkerColor(const QColor& color, double intensity, double saturation);
  static QColor lighterDarkerColor(const QColor& color, double intensity);
};
