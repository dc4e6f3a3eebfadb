/*
 * Resolves system colours, measures contrast, converts colours to and from text, and looks up
 * named colours in a bundle's property list. System colours are worked out on each call from the
 * appearance or the application palette, so a stored result does not follow a later change. Named
 * colours go through a table per resources folder, parsed on first use with the same text decoder
 * and kept until the cache is cleared. One mutex guards those tables and the resolver that locates
 * the main bundle's folder.
 */
#include "platform/gui/Color.h"

#include "platform/core/PropertyList.h"
#include "platform/gui/Appearance.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace tv {

namespace systemColors {
namespace {
bool dark() { return Appearance::instance().isDark(); }
QColor paletteColor(QPalette::ColorRole role, const QColor& fallback) {
  // The palette belongs to QGuiApplication; with no application, or only a QCoreApplication, the
  // fallback is used.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return fallback;
  return QGuiApplication::palette().color(role);
}
}  // namespace

QColor white() { return QColor(255, 255, 255); }
QColor black() { return QColor(0, 0, 0); }
QColor red() { return dark() ? QColor(255, 69, 58) : QColor(255, 59, 48); }
QColor orange() { return dark() ? QColor(255, 159, 10) : QColor(255, 149, 0); }
QColor green() { return dark() ? QColor(48, 209, 88) : QColor(52, 199, 89); }
QColor blue() { return dark() ? QColor(10, 132, 255) : QColor(0, 122, 255); }
QColor accent() { return paletteColor(QPalette::Highlight, blue()); }
QColor label() { return paletteColor(QPalette::WindowText, black()); }
QColor keyboardFocusIndicator() {
  QColor c = accent();
  c.setAlphaF(0.5);
  return c;
}
QColor alternateSelectedControl() { return accent(); }
QColor selectedControl() {
  QColor c = accent();
  c.setAlphaF(0.3);
  return c;
}
QColor control() { return paletteColor(QPalette::Button, QColor(255, 255, 255)); }
QColor link() { return paletteColor(QPalette::Link, blue()); }
QColor clear() { return QColor(0, 0, 0, 0); }
QColor controlBackground() { return dark() ? QColor(30, 30, 30) : QColor(255, 255, 255); }
QColor primaryLabel() { return dark() ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217); }
}  // namespace systemColors

namespace wcag {
namespace {
// Status items ask for every pixel: the 256 linear values are kept.
double linearChannel(int c) {
  static const auto table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double v = i / 255.0;
      // The curve is linear near black and a power above it: channel 10 (0.0392) is divided by
      // 12.92, channel 11 (0.0431) takes the power.
      t[size_t(i)] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table[size_t(std::clamp(c, 0, 255))];
}
}  // namespace

double relativeLuminance(int red, int green, int blue) {
  return 0.2126 * linearChannel(red) + 0.7152 * linearChannel(green) + 0.0722 * linearChannel(blue);
}

double relativeLuminance(const QColor& color) {
  const QColor c = color.toRgb();
  return relativeLuminance(c.red(), c.green(), c.blue());
}

// The order of the arguments does not matter. White on black gives (1 + 0.05) / (0 + 0.05) = 21,
// and equal luminances give 1.
double contrastRatio(double luminanceA, double luminanceB) {
  return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

double contrastRatio(const QColor& a, const QColor& b) { return contrastRatio(relativeLuminance(a), relativeLuminance(b)); }
}  // namespace wcag

namespace colorData {
QString encodeText(const QColor& color) {
  const QColor c = color.toRgb();
  // Six significant digits, with a point whatever the locale: a channel of 128 is written as
  // 0.501961.
  auto n = [](double v) { return QString::number(v, 'g', 6); };
  return QStringLiteral("rgba %1 %2 %3 %4").arg(n(c.redF()), n(c.greenF()), n(c.blueF()), n(c.alphaF()));
}

QByteArray encode(const QColor& color) { return encodeText(color).toUtf8(); }

std::optional<QColor> decodeText(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(' '));
  // split() keeps empty parts, so a doubled, leading or trailing space changes the count and the
  // text is refused.
  if (parts.size() != 5 || parts[0] != QLatin1String("rgba")) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i + 1].toDouble(&ok);
    if (!ok || !std::isfinite(v[i]) || v[i] < 0.0 || v[i] > 1.0) return std::nullopt;
  }
  return QColor::fromRgbF(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

std::optional<QColor> decode(const QByteArray& data) {
  // Oversized data is refused before it is converted; text from encodeText() is far shorter than
  // this.
  if (data.size() > 128) return std::nullopt;
  return decodeText(QString::fromUtf8(data));
}
}  // namespace colorData

namespace {
struct Variants {
  QColor light;
  QColor dark;
};
using ColorTable = QHash<QString, Variants>;

std::mutex gMutex;
QHash<QString, ColorTable> gTables;  // by resources folder
std::function<QString()> gResolver;

// Text and raw data are both accepted; anything else, or text that does not decode, becomes an
// invalid colour for loadTable() to judge.
QColor fromPlistValue(const QVariant& v) {
  if (v.userType() == QMetaType::QString) return colorData::decodeText(v.toString()).value_or(QColor());
  if (v.userType() == QMetaType::QByteArray) return colorData::decode(v.toByteArray()).value_or(QColor());
  return {};
}

ColorTable loadTable(const QString& dir) {
  ColorTable table;
  const plist::ReadResult r = plist::readFile(dir + QStringLiteral("/NamedColors.plist"));
  // A failed read yields an empty table, which color() caches too, so the file is not tried again
  // until clearCache().
  if (r.status != plist::ReadStatus::Ok) return table;
  const QVariantMap all = r.value.toMap();
  for (auto it = all.begin(); it != all.end(); ++it) {
    Variants v;
    if (it.value().userType() == QMetaType::QVariantMap) {
      const QVariantMap m = it.value().toMap();
      v.light = fromPlistValue(m.value(QStringLiteral("light")));
      // Only an absent "dark" entry falls back to light; one that is present but does not decode
      // stays invalid.
      v.dark = m.contains(QStringLiteral("dark")) ? fromPlistValue(m.value(QStringLiteral("dark"))) : v.light;
    } else {
      // A bare value instead of a dictionary serves both appearances.
      v.light = v.dark = fromPlistValue(it.value());
    }
    // The light colour is required: without a valid one the name is dropped, even if its dark
    // colour decoded.
    if (v.light.isValid()) table.insert(it.key(), v);
  }
  return table;
}
}  // namespace

QColor NamedColors::color(const QString& name, const QString& resourcesDir, std::optional<bool> dark) {
  if (resourcesDir.isEmpty()) return {};
  Variants v;
  {
    // Held while the file is parsed, so concurrent first lookups load it once. The entry is copied
    // out because clearCache() may drop the table as soon as the lock is released.
    std::lock_guard lock(gMutex);
    auto table = gTables.find(resourcesDir);
    if (table == gTables.end()) table = gTables.insert(resourcesDir, loadTable(resourcesDir));
    const auto found = table->find(name);
    if (found == table->end()) return {};
    v = *found;
  }
  const bool useDark = dark.has_value() ? *dark : Appearance::instance().isDark();
  return useDark ? v.dark : v.light;
}

QColor NamedColors::mainBundleColor(const QString& name, std::optional<bool> dark) {
  return color(name, mainResourcesDir(), dark);
}

QString NamedColors::mainResourcesDir() {
  std::function<QString()> resolver;
  {
    std::lock_guard lock(gMutex);
    // Copied so that it runs without the lock: std::mutex is not recursive, and a resolver that
    // called back into this class would deadlock.
    resolver = gResolver;
  }
  if (resolver) return resolver();
  // applicationDirPath() needs an application object. The empty path returned here makes color()
  // give an invalid colour.
  if (!QCoreApplication::instance()) return {};
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources"));
}

void NamedColors::setMainResourcesResolver(std::function<QString()> resolver) {
  // Tables are keyed by folder, so a new resolver does not require clearing the cache.
  std::lock_guard lock(gMutex);
  gResolver = std::move(resolver);
}

void NamedColors::clearCache() {
  std::lock_guard lock(gMutex);
  gTables.clear();
}

}  // namespace tv
