#pragma once
// Presents every item as a StatusNotifierItem of its own, for the trays that
// read them (KDE, Xfce, LXQt, waybar, GNOME with the AppIndicator extension).
// The form follows the tray host (TrayHost.h): on a host that keeps widths,
// the item's wide image; on one that squeezes every item into a square, the
// item's compact form, one StatusNotifierItem per part, with labels where the
// host shows them.
#include <QHash>
#include <QList>

#include "platform/status/StatusPresenter.h"
#include "platform/status/TrayHost.h"

class QDBusServiceWatcher;

namespace tv {

class PanelAppearance;
class StatusNotifierItem;

class SniPresenter : public StatusPresenter {
  Q_OBJECT
 public:
  explicit SniPresenter(QObject* parent = nullptr);
  ~SniPresenter() override;

  QString kind() const override { return QStringLiteral("sni"); }

  // Whether a StatusNotifierWatcher runs on the session bus now.
  static bool watcherAvailable();

  // The first (or only) StatusNotifierItem of an item, and all of them.
  StatusNotifierItem* notifierItem(const StatusItem* item) const { return entries_.value(item).value(0); }
  QList<StatusNotifierItem*> notifierItems(const StatusItem* item) const { return entries_.value(item); }

  TrayHost trayHost() const { return host_; }
  // Uses a host's form from now on, whoever owns the watcher later (by
  // default the watcher's owner decides, again whenever it changes).
  void setTrayHost(const TrayHost& host);

 signals:
  // The watcher came or went on the session bus.
  void watcherAvailableChanged(bool available);

 protected:
  void itemAdded(StatusItem* item) override;
  void itemRemoved(StatusItem* item) override;

 private:
  // Makes the item's StatusNotifierItems match the host's form and its parts.
  void sync(StatusItem* item);
  void applyHost(const TrayHost& host);
  // Follows the host's panel: its colour decides what the items draw for.
  void followPanel();

  QDBusServiceWatcher* watcher_ = nullptr;
  TrayHost host_;
  bool hostPinned_ = false;
  PanelAppearance* panel_ = nullptr;
  QHash<const StatusItem*, QList<StatusNotifierItem*>> entries_;
};

}  // namespace tv
