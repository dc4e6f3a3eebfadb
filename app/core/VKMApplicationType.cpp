#include "app/core/VKMApplicationType.h"

// Linux has no Dock: a taskbar entry belongs to each window, and the module
// window gives itself one in the application-style mode. This object keeps the
// state the system reasons with.
void VKMApplicationType::setWindowMode(qint64 mode) {
  windowMode_ = mode;
  if ((mode == 0 || mode == 1) && isDockIconVisible_)
    hideIconFromDock();
  else if (mode == 2 && !isDockIconVisible_)
    showIconToDock();
}

void VKMApplicationType::hideIconFromDock() {
  if (!isDockIconVisible_) return;
  isDockIconVisible_ = false;
}

void VKMApplicationType::showIconToDock() {
  if (isDockIconVisible_) return;
  isDockIconVisible_ = true;
}
