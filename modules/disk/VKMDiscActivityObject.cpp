#include "modules/disk/VKMDiscActivityObject.h"

#include "modules/disk/VKMDISKKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Perform.h"
#include "platform/gui/View.h"

#include <QEvent>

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

void VKMDiscActivityObject::awakeFromNib() {
  for (QWidget* view : {static_cast<QWidget*>(activityView.data()), diskCombinedView.data(),
                        diskCombinedViewExpanded.data()})
    if (view) view->installEventFilter(this);
}

bool VKMDiscActivityObject::eventFilter(QObject* watched, QEvent* event) {
  // Minimising a window sends these too, though its widgets stay "visible".
  if (event->type() == QEvent::Show || event->type() == QEvent::Hide) updateRunning();
  return QObject::eventFilter(watched, event);
}

bool VKMDiscActivityObject::isShowingAnything() const {
  // The host hides a module's menu-bar view when it leaves its item (the
  // module switched off), and the settings hide the arrows without a shape.
  if (activityView && activityView->isVisible()) return true;
  for (QWidget* panel : {diskCombinedView.data(), diskCombinedViewExpanded.data()})
    if (panel && panel->isVisible() && tv::View::isWindowOnScreen(panel)) return true;
  return false;
}

void VKMDiscActivityObject::activityDataTypeDidChange(const tv::Notification& n) {
  activityDataType_ = n.object.toLongLong();
  if (diskIOMonitor_) diskIOMonitor_->setActivityDataType(activityDataType_);
}

void VKMDiscActivityObject::setIndicatorShape(qint64 shape) {
  indicatorShape_ = shape;
  hasShape_ = true;
  updateRunning();
}

void VKMDiscActivityObject::updateRunning() {
  if (!hasShape_ || indicatorShape_ == disk::kActivityStyleNone || !isShowingAnything()) {
    stopDiscActivity();
  } else if (!timer_) {
    startDiscActivity();
    // A pass now would span the whole pause: it only takes the totals, and
    // what comes on screen starts dark and up to date, not a tick later.
    if (diskIOMonitor_) diskIOMonitor_->diskIOActivity();
    showActivity(0);
  }
}

void VKMDiscActivityObject::startDiscActivity() {
  if (timer_) return;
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
  showActivity(diskIOMonitor_ ? diskIOMonitor_->diskIOActivity() : 0);
}

void VKMDiscActivityObject::showActivity(int bits) {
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
