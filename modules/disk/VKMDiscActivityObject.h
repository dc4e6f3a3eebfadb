#pragma once
// The activity sampler: every 0.3 seconds (a tv::Clock timer on the main
// thread, which keeps firing while a menu is open) it asks VKMDiscActivity
// whether the disks were read or written since the last pass, lights the
// menu-bar pair's up arrow for reads and its down arrow for writes, and hands
// the per-disk counters to the volume-list panels whose window is visible
// (their updateIndicatorStatus:). It runs only while the arrow shape is not 3
// and something it feeds is shown: the arrows in an item, or a panel on
// screen. Their show and hide events start and stop it; nothing polls.
#include "common/kit/VKMMenubarIndicatorsView.h"
#include "modules/disk/VKMDiscActivity.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class VKMDiscActivityObject : public QObject {
  Q_OBJECT
 public:
  VKMDiscActivityObject();
  ~VKMDiscActivityObject() override;

  // Watches the outlets being shown and hidden (the nib has set them by now).
  Q_INVOKABLE void awakeFromNib();
  void activityDataTypeDidChange(const tv::Notification& n);
  // 3 stops the timer; any other shape starts it when it is not running and
  // something it feeds is shown.
  void setIndicatorShape(qint64 shape);
  qint64 indicatorShape() const { return indicatorShape_; }
  void startDiscActivity();
  void stopDiscActivity();
  // The timer's action.
  void updateDiskActivityDisplay();
  bool isRunning() const { return timer_ != 0; }
  VKMDiscActivity* diskIOMonitor() const { return diskIOMonitor_.get(); }

  // The arrows are shown in an item, or a panel is on screen.
  bool isShowingAnything() const;

  // Outlets.
  QPointer<VKMMenubarIndicatorsView> activityView;
  QPointer<QWidget> diskCombinedView;
  QPointer<QWidget> diskCombinedViewExpanded;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Starts or stops the timer as the shape and what is shown ask.
  void updateRunning();
  // Lights the arrows by the change bits; hands the counters to the panels on screen.
  void showActivity(int bits);

  std::unique_ptr<VKMDiscActivity> diskIOMonitor_;
  tv::Clock::TimerId timer_ = 0;
  qint64 activityDataType_ = 0;
  qint64 indicatorShape_ = 0;
  // Nothing runs before the settings give a shape.
  bool hasShape_ = false;
};
