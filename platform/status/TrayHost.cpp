#include "platform/status/TrayHost.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <utility>

#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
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
  double squarePitch = TrayHost::DefaultSquarePitch;
};
// Found out under Xvfb with each host (docs/architecture.md, "Tray hosts").
constexpr Row kHosts[] = {
    {.process = "lxqt-panel", .squarePitch = 28},
    // Xfce's status tray puts each new item at the left end too.
    {.process = "xfce4-panel", .newItemsFirst = true, .squarePitch = 26},
    {.process = "wrapper-2.0", .newItemsFirst = true, .squarePitch = 26},  // an Xfce panel plug-in run out of process...
    // Plasma's tray multiplies its points by its scale.
    {.process = "plasmashell", .placesInPixels = true, .squarePitch = 30},
    {.process = "kded5", .placesInPixels = true, .squarePitch = 30},  // Plasma's watcher lives in kded
    {.process = "kded6", .placesInPixels = true, .squarePitch = 30},
    // The AppIndicator extension shows labels, opens the menu on a click and
    // puts each new item at the left end of the status area; the shell's
    // stage counts pixels. Its squares are as wide as their labels.
    {.process = "gnome-shell",
     .showsLabels = true,
     .clickOpensMenu = true,
     .newItemsFirst = true,
     .placesInPixels = true,
     .squarePitch = 110},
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
    host.squarePitch = row.squarePitch;
  }
  return host;
}

TrayHost TrayHost::current() { return TrayHostWatch::shared().host(); }

namespace {
// The name of a process: its comm, else its executable's file name.
QString processName(quint32 pid) {
  if (pid == 0) return {};
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  if (comm.open(QIODevice::ReadOnly)) {
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    if (!name.isEmpty()) return name;
  }
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
}
}  // namespace

TrayHostWatch& TrayHostWatch::shared() {
  static QPointer<TrayHostWatch> watch;
  if (!watch) watch = new TrayHostWatch(tv::dbus::sessionBus(), QCoreApplication::instance());
  return *watch;
}

TrayHostWatch::TrayHostWatch(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  // The items' first place waits for the daemon's answer: a daemon slow to
  // answer (a busy machine, a start that holds the main thread) is not a
  // missing tray, and a strip shown until it answers would be replaced a
  // moment later. One that does not answer at all still ends in a choice.
  name_ = new dbus::NameOwner(bus_, QString::fromLatin1(StatusNotifierItem::WatcherService), this, AnswerLimitMs);
  connect(name_, &dbus::NameOwner::known, this, &TrayHostWatch::firstOwner);
  connect(name_, &dbus::NameOwner::ownerChanged, this, [this](const QString&, const QString& owner) {
    // A question still out is for an owner that went.
    ++asked_;
    // The first owner went before its process was known.
    if (!known_) return firstOwner(owner);
    if (!owner_.isEmpty()) {
      owner_.clear();
      process_ = 0;
      host_ = TrayHost();
      emit watcherWent();
    }
    if (!owner.isEmpty()) follow(owner);
  });
}

bool TrayHostWatch::sentByWatcher(const QDBusMessage& message) const { return name_->sentByOwner(message); }

void TrayHostWatch::firstOwner(const QString& owner) {
  if (!owner.isEmpty()) return follow(owner);
  known_ = true;
  emit known();
}

void TrayHostWatch::follow(const QString& owner) {
  const quint64 asked = ++asked_;
  dbus::processOwning(bus_, owner, AnswerLimitMs, this, [this, asked, owner](quint32 pid) {
    if (asked == asked_) settle(owner, pid);
  });
}

void TrayHostWatch::settle(const QString& owner, quint32 pid) {
  owner_ = owner;
  process_ = pid;
  host_ = TrayHost::forProcess(processName(pid));
  if (!std::exchange(known_, true))
    emit known();
  else
    emit watcherCame();
}

}  // namespace tv
