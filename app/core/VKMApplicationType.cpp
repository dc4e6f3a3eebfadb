#include "app/core/VKMApplicationType.h"

void VKMApplicationType::setWindowMode(qint64 mode) { windowMode_ = mode; }
void VKMApplicationType::hideIconFromDock() { isDockIconVisible_ = false; }
void VKMApplicationType::showIconToDock() { isDockIconVisible_ = true; }
