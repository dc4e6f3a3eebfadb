#pragma once
// Presents every item as a StatusNotifierItem of its own, for the trays that
// read them (KDE, Xfce, LXQt, waybar, GNOME with the AppIndicator extension).
#include <QHash>

#include "platform/status/StatusPresenter.h"

class QDBusServiceWatcher;

namespace tv {

class StatusNotifierItem;

class SniPresenter : public StatusPresenter {
  Q_OBJECT
 public:
  explicit SniPresenter(QObject* parent = nullptr);
  ~SniPresenter() override;

  QString kind() const override { return QStringLiteral("sni"); }

  // Whether a StatusNotifierWatcher runs on the session bus now.
  static bool watcherAvailable();

  StatusNotifierItem* notifierItem(const StatusItem* item) const { return entries_.value(item); }

 signals:
  // The watcher came or went on the session bus.
  void watcherAvailableChanged(bool available);

 protected:
  void itemAdded(StatusItem* item) override;
  void itemRemoved(StatusItem* item) override;

 private:
  QDBusServiceWatcher* watcher_ = nullptr;
  QHash<const StatusItem*, StatusNotifierItem*> entries_;
};

}  // namespace tv
