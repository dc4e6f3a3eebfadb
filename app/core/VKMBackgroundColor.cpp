/*
 * Looks up one of five fixed background colours, or the localised name that goes with it, by the
 * same index into one table.
 */
#include "app/core/VKMBackgroundColor.h"

#include "platform/gui/View.h"

namespace {
struct Entry {
  int red, green, blue;
  const char* key;
};
constexpr Entry kPalette[] = {
    {40, 40, 40, "AccessDarkColor"},    {255, 255, 255, "AccessLightColor"}, {40, 45, 55, "AccessBlueColor"},
    {39, 54, 51, "AccessGreenColor"},   {54, 42, 39, "AccessOrangeColor"},
};
}  // namespace

QColor VKMBackgroundColor::backgroundColor(qint64 index) {
  // The bound comes from the table itself, so an entry added to kPalette is served at once, colour
  // and name alike.
  if (index < 0 || index >= qint64(std::size(kPalette))) return {};
  const Entry& e = kPalette[index];
  // Single-precision components, as the palette is defined.
  return QColor::fromRgbF(float(e.red) / 255.0f, float(e.green) / 255.0f, float(e.blue) / 255.0f, 1.0f);
}

QString VKMBackgroundColor::accessibilityColorLabel(qint64 index) {
  if (index < 0 || index >= qint64(std::size(kPalette))) return {};
  const QString key = QString::fromLatin1(kPalette[index].key);
  const QString label = tv::mainBundleLocalizedString(key);
  return label == key ? QStringLiteral("") : label;  // no entry: the empty default
}
