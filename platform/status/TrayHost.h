#pragma once
// What the tray that reads our StatusNotifierItems does with them, decided by
// the process that owns org.kde.StatusNotifierWatcher on the session bus. Hosts
// differ: some keep a wide pixmap at its width, most squeeze it into a square,
// and some show an item's XAyatanaLabel text beside it. docs/architecture.md
// has the table and how each row was found out.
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

  // The row of the table for a process name; an unknown host counts as one
  // that squeezes and shows no labels (a square reads on every tray) and
  // tells places in the screen's pixels, as the protocol has them. A known
  // host tells its own points unless its row says pixels.
  static TrayHost forProcess(const QString& process);
  // The host of the session bus now: the watcher's owner, through the bus
  // daemon's GetConnectionUnixProcessID and /proc/PID/comm.
  static TrayHost current();
  // The name of the process that owns a bus name ("" when none does).
  static QString processOwning(const QString& busName);
};

}  // namespace tv
