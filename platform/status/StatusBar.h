#pragma once
// The system status bar: makes status items and puts them on screen through one
// presenter, chosen at run time. TALLYVANE_STATUS_PRESENTER forces one
// ("sni", "strip" or "headless"); otherwise items go to the tray while a
// StatusNotifierWatcher runs on the session bus, and to the strip window while
// none does, following the tray as it comes and goes (TrayHostWatch). Until
// the bus daemon has said which, the presenter is a "waiting" one that shows
// nothing.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/status/StatusItem.h"

class QTimer;

namespace tv {

class StatusPresenter;

class StatusBar : public QObject {
  Q_OBJECT
 public:
  static StatusBar* systemStatusBar();
  // The system bar's items leave the tray (their names go now), and `done`
  // runs once the tray let go of them, a moment at most (the bus or the
  // tray going ends the wait): every way the application ends, a quit's
  // steps and the exit without a teardown after a restore alike. At once
  // where no bar was made.
  static void leaveTray(std::function<void()> done);

  explicit StatusBar(QObject* parent = nullptr);
  ~StatusBar() override;

  // A new item of the length, shown at once in its place among the others (see
  // StatusItem::order). The caller owns it: deleting it (or removeStatusItem)
  // takes it off the screen.
  StatusItem* statusItem(double length, QObject* parent = nullptr, int order = StatusItem::LastOrder);
  // Shows an item made elsewhere (again).
  void addStatusItem(StatusItem* item);
  void removeStatusItem(StatusItem* item);
  QList<StatusItem*> items() const;
  double thickness() const { return StatusItem::Thickness; }

  // The presenter in use, created on first need (a "waiting" one until the
  // automatic choice is known).
  StatusPresenter* presenter();
  // Replaces the presenter (the bar owns it) and moves every item to it; the
  // automatic choice stops following the tray.
  void setPresenter(StatusPresenter* presenter);

  // The forced kind from the environment, or "" for the automatic choice; an
  // unknown value is logged and ignored.
  static QString configuredPresenterKind();
  // A new presenter of a kind ("sni", "strip", "headless"), or nullptr.
  static StatusPresenter* createPresenter(const QString& kind, QObject* parent = nullptr);

 signals:
  void presenterChanged(tv::StatusPresenter* presenter);
  // A tray showed the menu of one of the bar's items.
  void menuShown(tv::StatusItem* item);

 private:
  void install(StatusPresenter* presenter);
  void followTray(bool available);

  QList<QPointer<StatusItem>> items_;
  StatusPresenter* presenter_ = nullptr;
  bool automatic_ = false;
  QTimer* trayGone_ = nullptr;
};

}  // namespace tv
