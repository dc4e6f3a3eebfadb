/*
 * Reads and replaces the screens of Qt's offscreen platform through two functions looked up by
 * name, which exchange the whole configuration as JSON. The constructor either records in whyNot_
 * why that cannot work here or saves the present configuration; reading, changing and restoring
 * happen only while whyNot_ is empty. A change takes the current configuration, swaps its list of
 * screens and writes it back, and the destructor writes the saved one.
 */
#include "tests/support/OffscreenScreens.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#if TV_HAVE_QT_GUI_PRIVATE
#include <qpa/qplatformnativeinterface.h>
#endif

namespace tvtest {

namespace {
#if TV_HAVE_QT_GUI_PRIVATE
using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
using Configuration = QJsonObject (*)(QPlatformNativeInterface*);

// F must be the signature the platform gives the function of that name, since the cast checks
// nothing. Null comes back without a native interface, or where the platform does not know the
// name.
template <typename F>
F offscreenFunction(const char* name) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  return native ? reinterpret_cast<F>(native->nativeResourceForIntegration(name)) : nullptr;
}

QJsonObject configuration() {
  const auto read = offscreenFunction<Configuration>("configuration");
  return read ? read(QGuiApplication::platformNativeInterface()) : QJsonObject();
}

void configure(const QJsonObject& configuration) {
  if (const auto write = offscreenFunction<SetConfiguration>("setConfiguration"))
    write(configuration, QGuiApplication::platformNativeInterface());
}
#endif
}  // namespace

OffscreenScreens::OffscreenScreens() {
#if TV_HAVE_QT_GUI_PRIVATE
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    whyNot_ = QStringLiteral("screens change only on the offscreen platform, not on ") + QGuiApplication::platformName();
    return;
  }
  if (!offscreenFunction<SetConfiguration>("setConfiguration") || !offscreenFunction<Configuration>("configuration")) {
    whyNot_ = QStringLiteral("this Qt's offscreen platform takes no new screens");
    return;
  }
  // Saved before a test can call set(), so the destructor puts back the screens of this moment,
  // with the settings that Screen does not carry.
  before_ = QJsonDocument(configuration()).toJson(QJsonDocument::Compact);
#else
  whyNot_ = QStringLiteral("built without Qt's private headers (qt6-base-private-dev)");
#endif
}

OffscreenScreens::~OffscreenScreens() {
#if TV_HAVE_QT_GUI_PRIVATE
  if (whyNot_.isEmpty()) configure(QJsonDocument::fromJson(before_).object());
#endif
}

QList<OffscreenScreens::Screen> OffscreenScreens::screens() const {
  QList<Screen> out;
#if TV_HAVE_QT_GUI_PRIVATE
  if (!whyNot_.isEmpty()) return out;
  for (const QJsonValue& s : configuration().value(QLatin1String("screens")).toArray()) {
    const QJsonObject o = s.toObject();
    out.append({o.value(QLatin1String("name")).toString(),
                QRect(o.value(QLatin1String("x")).toInt(), o.value(QLatin1String("y")).toInt(),
                      o.value(QLatin1String("width")).toInt(), o.value(QLatin1String("height")).toInt())});
  }
#endif
  return out;
}

void OffscreenScreens::set(const QList<Screen>& screens) {
#if TV_HAVE_QT_GUI_PRIVATE
  if (!whyNot_.isEmpty()) return;
  QJsonObject config = configuration();
  const QJsonArray old = config.value(QLatin1String("screens")).toArray();
  QJsonArray now;
  for (const Screen& s : screens) {
    // A screen kept keeps what else it had (its scale).
    QJsonObject o;
    // A name not found leaves the object empty, so a new screen gets only its name and rectangle.
    // Of two old entries with one name, the later wins.
    for (const QJsonValue& v : old)
      if (v.toObject().value(QLatin1String("name")).toString() == s.name) o = v.toObject();
    o.insert(QLatin1String("name"), s.name);
    o.insert(QLatin1String("x"), s.geometry.x());
    o.insert(QLatin1String("y"), s.geometry.y());
    o.insert(QLatin1String("width"), s.geometry.width());
    o.insert(QLatin1String("height"), s.geometry.height());
    now.append(o);
  }
  // The list is replaced whole, which is what unplugs a screen left out; the configuration's other
  // entries stay as read.
  config.insert(QLatin1String("screens"), now);
  configure(config);
#else
  Q_UNUSED(screens);
#endif
}

}  // namespace tvtest
