/*
 * Samples disk activity on a repeating timer and passes each result to the views.
 * setIndicatorShape() starts or stops the timer, each tick runs one pass of the monitor, and the
 * change bits go to the arrows while the counters go to the panels. The monitor is made once in
 * the constructor and may be null, so its uses here check it first.
 */
#include "modules/disk/VKMDiscActivityObject.h"

#include "modules/disk/VKMDISKKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Perform.h"
#include "platform/gui/View.h"

TV_REGISTER_CLASS(VKMDiscActivityObject)

namespace {
constexpr double kInterval = 0.3;
}

VKMDiscActivityObject::VKMDiscActivityObject() : diskIOMonitor_(VKMDiscActivity::create()) {
  tv::NotificationCenter::defaultCenter().addObserver(
      this, disk::kDataType, [this](const tv::Notification& n) { activityDataTypeDidChange(n); });
}

VKMDiscActivityObject::~VKMDiscActivityObject() {
  stopDiscActivity();
  tv::NotificationCenter::defaultCenter().removeObserver(this);
}

void VKMDiscActivityObject::activityDataTypeDidChange(const tv::Notification& n) {
  activityDataType_ = n.object.toLongLong();
  if (diskIOMonitor_) diskIOMonitor_->setActivityDataType(activityDataType_);
}

void VKMDiscActivityObject::setIndicatorShape(qint64 shape) {
  indicatorShape_ = shape;
  if (shape == disk::kActivityStyleNone)
    stopDiscActivity();
  else
    startDiscActivity();
}

void VKMDiscActivityObject::startDiscActivity() {
  // A second start would overwrite the first timer's id, and that timer could no longer be
  // cancelled.
  if (timer_) return;
  // The tick holds a guarded pointer and does nothing once this object is gone.
  QPointer<VKMDiscActivityObject> self(this);
  timer_ = tv::Clock::current().startTimer(kInterval, true, [self] {
    if (self) self->updateDiskActivityDisplay();
  });
}

void VKMDiscActivityObject::stopDiscActivity() {
  if (!timer_) return;
  tv::Clock::current().cancelTimer(timer_);
  timer_ = 0;
}

void VKMDiscActivityObject::updateDiskActivityDisplay() {
  // The pass comes before the panels are fed, since activityDisks() gives the counters of the
  // latest pass.
  const int bits = diskIOMonitor_ ? diskIOMonitor_->diskIOActivity() : 0;
  if (activityView) {
    // Reads light the up arrow, writes the down arrow.
    activityView->setUploadColorPower((bits & 1) ? 1.0f : 0.0f);
    activityView->setDownloadColorPower((bits & 2) ? 1.0f : 0.0f);
  }
  for (QWidget* panel : {diskCombinedView.data(), diskCombinedViewExpanded.data()}) {
    if (!panel || !tv::View::isWindowOnScreen(panel)) continue;
    // Without a monitor the panels are given nothing.
    tv::perform(panel, "updateIndicatorStatus:",
                {diskIOMonitor_ ? QVariant(diskIOMonitor_->activityDisks()) : QVariant()});
  }
}
