/*
 * Passes model and view refreshes on to the module's own objects and picks which pane to show; a
 * missing model makes its refresh do nothing, and a missing view controller gives a null pane.
 */
#include "common/modules/VKMSensorModuleController.h"

#include "common/modules/VKMGenericModuleModel.h"
#include "common/modules/VKMSensorViewController.h"
#include "common/services/VKMHelperObject.h"
#include "platform/core/Dispatch.h"

QWidget* VKMSensorModuleController::preferencesModuleView() const {
  if (!viewcontroller) return nullptr;
  return VKMHelperObject::isHelperUsable() ? viewcontroller->preferencesview() : viewcontroller->helperMissingView();
}

void VKMSensorModuleController::updateModel() {
  if (modulemodelobj) modulemodelobj->updateModel();
}

void VKMSensorModuleController::updateViews() {
  tv::dispatch::mainAsync(this, [this] {
    if (moduleUsed != 0 || !viewcontroller) return;
    // This comes before the updateViews call below because that method's own queued block reads
    // the flag later.
    if (auto* views = qobject_cast<VKMSensorViewController*>(viewcontroller.get()))
      views->setHelperAnsweredWithNone(helperAnsweredWithNone());
    viewcontroller->updateViews();
  });
}
