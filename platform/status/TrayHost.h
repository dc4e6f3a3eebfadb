#pragma once
// What the tray that reads our StatusNotifierItems does with them, decided by
// the process that owns org.kde.StatusNotifierWatcher on the session bus. Hosts
// differ: some keep a wide pixmap at its width, most squeeze it into a square,
// and some show an item's XAyatanaLabel text beside it. docs/architecture.md
// has the table and how each row was found out.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace tv {

struct TrayHost {
  // The watcher owner's process name ("" without a watcher).
  QString process;
  // The host shows a pixmap at its own width; otherwise every item becomes a
  // square, where only a compact form reads.
  bool keepsWidth = false;
  // The host shows the XAyatanaLabel text beside the icon.
  bool showsLabels = false;
  // A left click opens the item's menu (its first entry then opens the panel)
  // instead of calling Activate, which only a double click does.
  bool clickOpensMenu = false;
  // The host puts a new item before those it shows (at the left end), not
  // after them: an item's squares register last first there.
  bool newItemsFirst = false;
  // The host tells a click's place (Activate, ContextMenu, ...) in the
  // display's pixels, as Plasma's and GNOME Shell's do; Qt and GTK panels
  // (LXQt's, Xfce's) tell it in their own points, which are ours where the
  // session scales both alike.
  bool placesInPixels = true;
  // How far apart, in points, the host shows one square from the next, as
  // found with its defaults at 100 % (where the squares' places are not
  // known from its own clicks yet): what a panel moves by when a square
  // comes or goes beside the one it hangs from.
  double squarePitch = DefaultSquarePitch;
  static constexpr double DefaultSquarePitch = 24.0;

  // The row of the table for a process name; an unknown host counts as one
  // that squeezes and shows no labels (a square reads on every tray) and
  // tells places in the screen's pixels, as the protocol has them. A known
  // host tells its own points unless its row says pixels.
  static TrayHost forProcess(const QString& process);
  // The host of the session bus as last told (TrayHostWatch::shared());
  // never waits.
  static TrayHost current();
};

namespace dbus {
class NameOwner;
}

// The tray host of a bus, followed: who owns the watcher's name
// (dbus::NameOwner), and the process of each owner, asked of the bus daemon
// (GetConnectionUnixProcessID, then /proc/PID/comm) once per owner. Nothing
// here waits: what is known is read at once, and the signals tell what
// changed. The one place that looks the watcher's owner up.
class TrayHostWatch : public QObject {
  Q_OBJECT
 public:
  // The session bus's, for the whole application. Main thread.
  static TrayHostWatch& shared();
  // How long the first answers (the owner, its process) are waited for:
  // far beyond what a busy machine takes (under 0.4 s with 32 processes
  // spinning on 8 cores), so only a daemon that does not answer runs out.
  static constexpr int AnswerLimitMs = 10000;
  explicit TrayHostWatch(const QDBusConnection& bus, QObject* parent = nullptr);

  // Whether the first answers came: who owns the watcher's name and, when
  // somebody does, its process.
  bool isKnown() const { return known_; }
  // Whether a watcher runs, as last told.
  bool hasWatcher() const { return !owner_.isEmpty(); }
  // The watcher's owner (a unique name; "" without one or until known).
  QString owner() const { return owner_; }
  // Its process (0 without one, until known, or where the bus did not say).
  quint32 process() const { return process_; }
  // Its host: the row for its process name; an empty one without a watcher.
  TrayHost host() const { return host_; }
  // Whether the watcher's owner sent `message` (a signal subscribed to with
  // no service named).
  bool sentByWatcher(const QDBusMessage& message) const;

 signals:
  // The first answers came; once.
  void known();
  // After them: the watcher went, or one came (told once its process is
  // known). A watcher that takes the name straight from another is both.
  void watcherWent();
  void watcherCame();

 private:
  // The owner told while nothing is known yet: none is known at once, one is
  // followed.
  void firstOwner(const QString& owner);
  // Asks for the process of a new owner; answers for an owner that has been
  // replaced since are dropped.
  void follow(const QString& owner);
  void settle(const QString& owner, quint32 pid);

  QDBusConnection bus_;
  dbus::NameOwner* name_ = nullptr;
  bool known_ = false;
  QString owner_;
  quint32 process_ = 0;
  TrayHost host_;
  quint64 asked_ = 0;  // moves with every owner: the latest question wins
};

}  // namespace tv
