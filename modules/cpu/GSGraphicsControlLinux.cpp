/*
 * Supplies the graphics-control port from DRM devices and Qt's screen signals. Installing a
 * callback drops the earlier connections, then watches each present screen and the arrival and
 * removal of screens. Those signals end in the stored callback with the set-mode flag, which GSGPU
 * requires before it reports anything.
 */
#include "modules/cpu/GSGraphicsControlLinux.h"

#include "common/services/YRGPUInfo.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Paths.h"

#include <QGuiApplication>
#include <QScreen>

GSGraphicsControlLinux::GSGraphicsControlLinux() = default;

GSGraphicsControlLinux::~GSGraphicsControlLinux() { disconnectAll(); }

QList<QVariantMap> GSGraphicsControlLinux::pciDevices() {
  QList<QVariantMap> out =
      YRGPUInfoDRM::devices(tv::paths::sysRoot(), YRGPUInfoDRM::defaultPciIdsPath()).pciDevices;
  // Every DRM card is a display device.
  for (QVariantMap& device : out) device.insert(QStringLiteral("IOName"), QStringLiteral("display"));
  return out;
}

void GSGraphicsControlLinux::disconnectAll() {
  for (const QMetaObject::Connection& c : std::as_const(connections_)) QObject::disconnect(c);
  connections_.clear();
}

void GSGraphicsControlLinux::changed(QScreen* screen) {
  if (!callback_) return;
  const QList<QScreen*> screens = QGuiApplication::screens();
  // A screen that is not in the list has index -1, which is raised to 0 before the cast to
  // unsigned.
  callback_(static_cast<quint32>(std::max<qsizetype>(0, screens.indexOf(screen))), kSetModeFlag);
}

void GSGraphicsControlLinux::watch(QScreen* screen) {
  connections_ << connect(screen, &QScreen::geometryChanged, this, [this, screen] { changed(screen); });
  connections_ << connect(screen, &QScreen::refreshRateChanged, this, [this, screen] { changed(screen); });
}

void GSGraphicsControlLinux::setReconfigurationCallback(ReconfigurationCallback callback) {
  // Screens and their signals live on the main thread.
  tv::dispatch::mainSync([this, &callback] {
    // Without this, replacing a callback would leave the old connections in place and each change
    // would be reported twice.
    disconnectAll();
    callback_ = std::move(callback);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // An empty callback ends here with everything disconnected, which is how a callback is
    // removed.
    if (!callback_ || !app) return;
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connections_ << connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
      watch(screen);
      changed(screen);
    });
    // A removal is reported as display 0, whichever position the screen had.
    connections_ << connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) {
      if (callback_) callback_(0, kSetModeFlag);
    });
  });
}
