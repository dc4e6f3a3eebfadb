#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"

#include "common/modules/VKMLocalization.h"
#include "common/modules/YRIsTodayExtenstion.h"

#include <QShowEvent>

VKMGenericStatusbarCompactExpandedView::VKMGenericStatusbarCompactExpandedView(QWidget* parent) : tv::View(parent) {}

QString VKMGenericStatusbarCompactExpandedView::VKMLoc(const QString& key) const {
  return vkm::localizedString(this, key);
}

bool VKMGenericStatusbarCompactExpandedView::isTodayExtention() const {
  return YRIsTodayExtenstion::isTodayExtention();
}

void VKMGenericStatusbarCompactExpandedView::removeFromSuperview() {
  if (parentWidget()) {
    hide();
    setParent(nullptr);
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
