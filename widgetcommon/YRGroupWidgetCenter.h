#pragma once
// Widget reloads between processes. No system hosts widgets here: each widget
// extension shows its own, so the application's reload requests travel as group
// notifications, one name for every timeline and one per widget kind, and an
// extension showing its widgets in a window observes the names of its kinds.
#include "platform/bundle/WidgetCenter.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class YRGroupWidgetCenter : public tv::WidgetCenter {
 public:
  // The back-end the application installs (tv::WidgetCenter::setShared).
  static YRGroupWidgetCenter& shared();

  static QString allTimelinesName();
  // Empty for a kind that is not a plain name (letters, digits, '.', '-', '_',
  // not starting with '.'): a kind names a file.
  static QString timelinesName(const QString& kind);

  void reloadAllTimelines() override;
  // A kind that is no plain name is logged and dropped.
  void reloadTimelines(const QString& kind) override;

  // Calls `all` on a request for every timeline and `one(kind)` on one for a
  // kind of `kinds`, on the main thread, while `owner` lives.
  static void observe(QObject* owner, const QStringList& kinds, const std::function<void()>& all,
                      const std::function<void(const QString&)>& one);
};

// One observed name (the group centre calls its observers by selector).
class YRWidgetReloadObserver : public QObject {
  Q_OBJECT
 public:
  YRWidgetReloadObserver(std::function<void()> handler, QObject* parent)
      : QObject(parent), handler_(std::move(handler)) {}
  Q_INVOKABLE void reloadRequested() {
    if (handler_) handler_();
  }

 private:
  std::function<void()> handler_;
};
