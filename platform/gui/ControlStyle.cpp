#include "platform/gui/ControlStyle.h"

#include "platform/gui/Appearance.h"
#include "platform/gui/Color.h"

#include <QApplication>
#include <QStyleOption>
#include <algorithm>

namespace tv {
namespace {
// Fusion's shade of the window colour for a rim: darker() by `percent`, then
// lighter() by `lighten`.
QColor fusionRim(const QColor& window, int percent, int lighten) {
  return window.darker(percent).lighter(lighten);
}
}  // namespace

ControlStyle::ControlStyle() = default;

void ControlStyle::install() { QApplication::setStyle(new ControlStyle); }

QColor ControlStyle::windowShadedInto(const QColor& rim, const QColor& window, int percent, int lighten) {
  const QColor hsv = rim.toHsv();
  const auto withValue = [&](int v) { return QColor::fromHsv(hsv.hsvHue(), hsv.hsvSaturation(), std::clamp(v, 0, 255)); };
  int value = qRound(hsv.value() * (percent / 100.0) * (100.0 / lighten));
  // Whole-number steps on the way there and back may land a shade short:
  // step away from the window until the shade reads as well as the rim.
  const bool lighter = wcag::relativeLuminance(rim) > wcag::relativeLuminance(window);
  const double wanted = wcag::contrastRatio(rim, window);
  for (int i = 0; i < 8 && wcag::contrastRatio(fusionRim(withValue(value), percent, lighten), window) < wanted; ++i)
    value += lighter ? 1 : -1;
  return withValue(value);
}

const QPalette& ControlStyle::rimPalette(const QPalette& palette, int kind, int percent, int lighten,
                                         double coverage) const {
  const QPair<qint64, int> key(palette.cacheKey(), kind);
  if (auto found = palettes_.constFind(key); found != palettes_.constEnd()) return *found;
  if (palettes_.size() > 64) palettes_.clear();
  QPalette p = palette;
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const QColor window = palette.color(g, QPalette::Window);
    const QColor rim = Appearance::rimColor(palette, g, coverage);
    // Already as clear (a theme with strong rims of its own): keep it.
    if (wcag::contrastRatio(fusionRim(window, percent, lighten), window) >= wcag::contrastRatio(rim, window)) continue;
    p.setColor(g, QPalette::Window, windowShadedInto(rim, window, percent, lighten));
  }
  return *palettes_.insert(key, p);
}

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  int percent = 0, lighten = 100;
  double coverage = 1.0;
  if (option && baseStyle()->inherits("QFusionStyle")) {
    switch (element) {
      case PE_IndicatorCheckBox:
        percent = 140;
        lighten = 110;
        break;
      case PE_IndicatorRadioButton:
        percent = 150;
        // Its circle covers no pixel whole (0.9 at best).
        coverage = 0.85;
        break;
      case PE_FrameLineEdit:
      case PE_PanelButtonCommand:
        percent = 140;
        break;
      default:
        break;
    }
  }
  if (percent == 0) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // Every kind of option keeps its own fields: copy it whole, as its own type.
  // The kept palette's colour group is whichever control came first.
  QPalette palette = rimPalette(option->palette, int(element), percent, lighten, coverage);
  palette.setCurrentColorGroup(option->palette.currentColorGroup());
  const auto drawWithPalette = [&](auto copy) {
    copy.palette = palette;
    QProxyStyle::drawPrimitive(element, &copy, painter, widget);
  };
  if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
    drawWithPalette(QStyleOptionButton(*button));
  } else if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
    drawWithPalette(QStyleOptionFrame(*frame));
  } else if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
    drawWithPalette(QStyleOptionToolButton(*tool));
  } else {
    // A plain option: it must not claim a kind whose fields it lacks.
    QStyleOption copy(*option);
    copy.type = QStyleOption::SO_Default;
    copy.version = QStyleOption::Version;
    drawWithPalette(copy);
  }
}

void ControlStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
  const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_Slider || !slider || !baseStyle()->inherits("QFusionStyle")) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // Fusion outlines the groove and the handle in the window colour darker
  // by 140 %, as it does a field. Kinds past the primitive elements' keep
  // palettes of their own. The handle's shadow falls on its bottom edge and
  // darkens it a little, which on a dark window took that edge under 3:1:
  // the rim aims as if it covered 93 % of a pixel, so that edge reads too.
  QStyleOptionSlider copy(*slider);
  copy.palette = rimPalette(slider->palette, int(PE_CustomBase) + int(control), 140, 100, 0.93);
  copy.palette.setCurrentColorGroup(slider->palette.currentColorGroup());
  QProxyStyle::drawComplexControl(control, &copy, painter, widget);
}

}  // namespace tv
