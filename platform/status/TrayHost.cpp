#include "platform/status/TrayHost.h"

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>

#include "platform/desktop/BusCall.h"
#include "platform/status/StatusNotifierItem.h"

namespace tv {

namespace {
struct Row {
  const char* process;
  bool keepsWidth;
  bool showsLabels;
  bool clickOpensMenu = false;
  bool newItemsFirst = false;
  bool placesInPixels = false;
};
// Found out under Xvfb with each host (docs/architecture.md, "Tray hosts").
constexpr Row kHosts[] = {
    {"lxqt-panel", false, false},
    // Xfce's status tray puts each new item at the left end too.
    {"xfce4-panel", false, false, false, true},
    {"wrapper-2.0", false, false, false, true},  // an Xfce panel plug-in run out of process...
    // Plasma's tray multiplies its points by its scale.
    {"plasmashell", false, false, false, false, true},
    {"kded5", false, false, false, false, true},  // Plasma's watcher lives in kded
    {"kded6", false, false, false, false, true},
    // The AppIndicator extension shows labels, opens the menu on a click and
    // puts each new item at the left end of the status area; the shell's
    // stage counts pixels.
    {"gnome-shell", false, true, true, true, true},
    {"budgie-panel", false, true},
    {"waybar", false, false},
};
}  // namespace

TrayHost TrayHost::forProcess(const QString& process) {
  TrayHost host;
  host.process = process;
  // ... which names itself after its panel and plug-in ("panel-1-systray").
  const QString name = process.startsWith(QLatin1String("panel-")) && process.endsWith(QLatin1String("-systray"))
                           ? QStringLiteral("xfce4-panel")
                           : process;
  for (const Row& row : kHosts) {
    if (name != QLatin1String(row.process)) continue;
    host.keepsWidth = row.keepsWidth;
    host.showsLabels = row.showsLabels;
    host.clickOpensMenu = row.clickOpensMenu;
    host.newItemsFirst = row.newItemsFirst;
    host.placesInPixels = row.placesInPixels;
  }
  return host;
}

QString TrayHost::processOwning(const QString& busName) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return {};
  const quint32 pid = dbus::processOwningWaited(bus, busName, dbus::kBusAnswerMs);
  if (pid == 0) return {};
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  if (comm.open(QIODevice::ReadOnly)) {
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    if (!name.isEmpty()) return name;
  }
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
}

TrayHost TrayHost::current() {
  return forProcess(processOwning(QString::fromLatin1(StatusNotifierItem::WatcherService)));
}

}  // namespace tv
