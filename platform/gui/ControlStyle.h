#pragma once
// The application's style: the platform's own (Fusion here), with outlines
// that read. Fusion draws the rim of a check box, a radio button, a field
// and a push or pop-up button as a fixed shade of the window colour (140 %
// or 150 % darker), which on a dark window is near black on near black
// (1.2:1) and on a light one a light grey (2:1); a slider's groove and
// handle take the same shade. Each such control is drawn with a window
// colour whose shade is Appearance::rimColor, so its rim reads at 3:1
// against the real window; nothing else about it changes.
#include <QHash>
#include <QPalette>
#include <QProxyStyle>

namespace tv {

class ControlStyle : public QProxyStyle {
  Q_OBJECT
 public:
  // Over the platform's default style.
  ControlStyle();
  // Makes a new ControlStyle the application's style (the application owns it).
  static void install();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;

  // The colour that Fusion shades by `percent` (its darker(), and a
  // lighter() by `lighten` after it) into `rim`, or a little further from
  // `window`.
  static QColor windowShadedInto(const QColor& rim, const QColor& window, int percent, int lighten = 100);

 private:
  // The option's palette with the window colour that draws the control's
  // rim, kept per palette and kind of control (`kind`) so that a palette
  // keeps its cache key (Fusion caches its buttons and sliders by it).
  const QPalette& rimPalette(const QPalette& palette, int kind, int percent, int lighten, double coverage) const;

  mutable QHash<QPair<qint64, int>, QPalette> palettes_;
};

}  // namespace tv
