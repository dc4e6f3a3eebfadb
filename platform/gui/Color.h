#pragma once
// Colours. QColor is the colour value everywhere; every RGB colour space the
// system names (calibrated, generic, device, sRGB) is sRGB here. This file adds
// the platform's named system colours, named colour assets of a bundle (with
// light and dark variants) and the one encoding used to store a colour as data.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace tv {

// The platform's system colours, resolved for the current appearance.
namespace systemColors {
QColor white();
QColor black();
QColor red();
QColor orange();
QColor green();
QColor blue();
// The desktop's accent colour (the palette's highlight).
QColor accent();
// The colour of ordinary text (the palette's window text).
QColor label();
QColor keyboardFocusIndicator();
QColor alternateSelectedControl();
QColor selectedControl();
QColor control();
QColor link();
QColor clear();
// The background of controls and lists (white in the light appearance, a
// near-black grey in the dark one) and the primary label colour (black or
// white at 85 % opacity).
QColor controlBackground();
QColor primaryLabel();
}  // namespace systemColors

// WCAG 2's relative luminance of an sRGB colour (its alpha ignored) and the
// contrast ratio of two luminances or two colours, from 1 to 21.
namespace wcag {
double relativeLuminance(int red, int green, int blue);
double relativeLuminance(const QColor& color);
double contrastRatio(double luminanceA, double luminanceB);
double contrastRatio(const QColor& a, const QColor& b);
}  // namespace wcag

// A colour stored as data: the UTF-8 text "rgba R G B A", the four sRGB
// components from 0 to 1 in decimal notation, separated by single spaces
// (for example "rgba 1 0.5 0 0.9"). Colours in named-colour files use the same text.
namespace colorData {
QByteArray encode(const QColor& color);
QString encodeText(const QColor& color);
// Empty for anything that is not exactly that form with components in 0..1.
std::optional<QColor> decode(const QByteArray& data);
std::optional<QColor> decodeText(const QString& text);
}  // namespace colorData

// Named colour assets of a bundle. A bundle's Resources folder may hold
// "NamedColors.plist": a dictionary of name -> {"light": colour text, "dark":
// colour text}, where "dark" is optional. A missing name gives an invalid colour.
class NamedColors {
 public:
  // The asset `name` of the bundle whose Resources folder is `resourcesDir`, for
  // the current appearance (or the one given).
  static QColor color(const QString& name, const QString& resourcesDir, std::optional<bool> dark = {});
  // The asset of the running process's main bundle.
  static QColor mainBundleColor(const QString& name, std::optional<bool> dark = {});

  // Where the main bundle's resources are: the resolver's answer when one is
  // set (the bundle layer sets it), else the Resources folder of the bundle the
  // executable runs in (Contents/MacOS/../Resources).
  static QString mainResourcesDir();
  static void setMainResourcesResolver(std::function<QString()> resolver);
  // Forgets parsed files (tests that rewrite one).
  static void clearCache();
};

}  // namespace tv
