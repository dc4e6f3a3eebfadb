#include "app/services/VKMShortcutsRecorder.h"

#include "platform/core/Perform.h"

void VKMShortcutsRecorder::registerShortcutSlot(const QString& statusId) {
  if (!statusId.isEmpty() && !slots_.contains(statusId)) slots_.append(statusId);
}

void VKMShortcutsRecorder::shortcutFired(const QString& statusId) {
  tv::perform(delegate_, "openWindowForBundleIdentifier:", {statusId});
}
