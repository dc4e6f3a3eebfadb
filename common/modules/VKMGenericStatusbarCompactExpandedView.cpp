#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"

#include "common/modules/VKMLocalization.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/YRIsTodayExtenstion.h"
#include "platform/core/Clock.h"

#include <QHideEvent>
#include <QShowEvent>

VKMGenericStatusbarCompactExpandedView::VKMGenericStatusbarCompactExpandedView(QWidget* parent) : tv::View(parent) {}

QString VKMGenericStatusbarCompactExpandedView::VKMLoc(const QString& key) const {
  return vkm::localizedString(this, key);
}

bool VKMGenericStatusbarCompactExpandedView::isTodayExtention() const {
  return YRIsTodayExtenstion::isTodayExtention();
}

void VKMGenericStatusbarCompactExpandedView::setModelData(const QVariantMap& modelData) {
  modelData_.set(modelData);
  sampleTime_.store(tv::Clock::current().monotonic(), std::memory_order_relaxed);
}

double VKMGenericStatusbarCompactExpandedView::sampleSpacing() const { return vkm::refreshPeriod(); }

void VKMGenericStatusbarCompactExpandedView::drawSampleAsItShows() {
  const double age = tv::Clock::current().monotonic() - sampleTime_.load(std::memory_order_relaxed);
  if (age <= 1.5 * sampleSpacing())
    updateView();
  else
    clearView();
}

void VKMGenericStatusbarCompactExpandedView::removeFromSuperview() {
  if (parentWidget()) {
    const bool shown = isVisible();
    hide();
    setParent(nullptr);
    if (shown) return;  // its hide event cleared it
  }
  clearView();
}

void VKMGenericStatusbarCompactExpandedView::showEvent(QShowEvent* event) {
  tv::View::showEvent(event);
  Q_EMIT didShow();
  // Only the window system's own show events reach a panel spontaneously:
  // those of a window given back after being minimised.
  if (event->spontaneous()) windowDidComeBack();
}

void VKMGenericStatusbarCompactExpandedView::hideEvent(QHideEvent* event) {
  tv::View::hideEvent(event);
  // The host closes a panel's window, or hides the panel and takes it out,
  // without removeFromSuperview: every such hide is the panel leaving its
  // window. Only a minimised window hides it spontaneously.
  if (!event->spontaneous()) clearView();
}
