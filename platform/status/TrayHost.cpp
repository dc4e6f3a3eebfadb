#include "platform/status/TrayHost.h"

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>

#include "platform/desktop/BusCall.h"
#include "platform/status/StatusNotifierItem.h"

namespace tv {

namespace {
// A known host's row: what it does not name, it does not do; in particular
// it tells places in its own points unless the row says pixels.
struct Row {
  const char* process;
  bool keepsWidth = false;
  bool showsLabels = false;
  bool clickOpensMenu = false;
  bool newItemsFirst = false;
  bool placesInPixels = false;
};
// Found out under Xvfb with each host (docs/architecture.md, "Tray hosts").
constexpr Row kHosts[] = {
    {.process = "lxqt-panel"},
    // Xfce's status tray puts each new item at the left end too.
    {.process = "xfce4-panel", .newItemsFirst = true},
    {.process = "wrapper-2.0", .newItemsFirst = true},  // an Xfce panel plug-in run out of process...
    // Plasma's tray multiplies its points by its scale.
    {.process = "plasmashell", .placesInPixels = true},
    {.process = "kded5", .placesInPixels = true},  // Plasma's watcher lives in kded
    {.process = "kded6", .placesInPixels = true},
    // The AppIndicator extension shows labels, opens the menu on a click and
    // puts each new item at the left end of the status area; the shell's
    // stage counts pixels.
    {.process = "gnome-shell", .showsLabels = true, .clickOpensMenu = true, .newItemsFirst = true, .placesInPixels = true},
    {.process = "budgie-panel", .showsLabels = true},
    {.process = "waybar"},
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
