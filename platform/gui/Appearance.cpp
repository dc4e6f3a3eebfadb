#include "platform/gui/Appearance.h"

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace tv {
namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// Read answers a variant inside a variant on older portals; unwrap all levels.
std::optional<uint> schemeFromVariant(QVariant v) {
  while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
    v = v.value<QDBusVariant>().variant();
  bool ok = false;
  const uint value = v.toUInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}
}  // namespace

Appearance& Appearance::instance() {
  static Appearance* appearance = new Appearance;  // lives as long as the process
  return *appearance;
}

Appearance::Appearance() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

bool Appearance::isDarkColor(const QColor& color) {
  const QColor c = color.toRgb();
  const double l = 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
  return 1.0 - l >= 0.5;
}

bool Appearance::isDark() {
  if (!initialised_) refresh();
  return dark_;
}

std::optional<uint> Appearance::portalColorScheme() {
  if (!initialised_) refresh();
  return scheme_;
}

void Appearance::refresh() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  scheme_.reset();
  if (bus.isConnected()) {
    if (!subscribed_) {
      // Any sender: the portal may start after us, and a signal that races its
      // name's ownership change would otherwise be dropped.
      subscribed_ = bus.connect(QString(), kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                                SLOT(portalSettingChanged(QDBusMessage)));
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    call << kAppearanceNamespace << kColorSchemeKey;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      scheme_ = schemeFromVariant(reply.arguments().constFirst());
  }
  update();
}

void Appearance::portalSettingChanged(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  if (args.size() < 3 || args[0].toString() != kAppearanceNamespace || args[1].toString() != kColorSchemeKey) return;
  scheme_ = schemeFromVariant(args[2]);
  update();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange && initialised_)
    update();
  return QObject::eventFilter(watched, event);
}

bool Appearance::computeDark() const {
  if (scheme_ && *scheme_ == 1) return true;
  if (scheme_ && *scheme_ == 2) return false;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return isDarkColor(QGuiApplication::palette().color(QPalette::Window));
}

void Appearance::update() {
  const bool dark = computeDark();
  const bool first = !initialised_;
  initialised_ = true;
  if (first || dark != dark_) {
    dark_ = dark;
    if (!first) emit changed(dark_);
  }
}

}  // namespace tv
