/*
 * Names the memory module's classes to the generic controller and runs its refresh cycle.
 * updateModel loads a new sample and, when the flag is set, has the model add the top processes;
 * willUpdateViews then sets that flag for the following cycle. Cleaning memory from the menu is
 * passed on to the views controller.
 */
#include "modules/memory/VKMModuleControllerMEM.h"

#include "common/services/YRProcessExtraManager.h"
#include "modules/memory/VKMModuleModelMEM.h"
#include "modules/memory/VKMNCViewsControllerMEM.h"
#include "modules/memory/VKMNotificationMEM.h"
#include "modules/memory/VKMViewsControllerMEM.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/menu/Menu.h"

TV_REGISTER_CLASS(VKMModuleControllerMEM)

VKMModuleControllerMEM::VKMModuleControllerMEM() {
  setModuleClasses<VKMViewsControllerMEM, VKMNCViewsControllerMEM, VKMModuleModelMEM, VKMNotificationMEM>();
}

// Null until a model of this class exists, so callers test the result.
VKMModuleModelMEM* VKMModuleControllerMEM::model() const {
  return qobject_cast<VKMModuleModelMEM*>(modulemodelobj.get());
}

VKMViewsControllerMEM* VKMModuleControllerMEM::viewsController() const {
  return qobject_cast<VKMViewsControllerMEM*>(viewcontroller.get());
}

QObject* VKMModuleControllerMEM::moduleMenuOption() {
  if (!YRProcessExtraManager::isInstalled()) return nullptr;
  tv::Menu* menu = ownMenu(MenuKind::Option);
  // The action is given as text, so it does not follow if the method is renamed.
  menu->addItem(VKMLoc(QStringLiteral("Clean memory")), this, "actionCleanMemory:", QString());
  return menu;
}

void VKMModuleControllerMEM::actionCleanMemory(QObject*) {
  if (VKMViewsControllerMEM* vc = viewsController()) vc->cleanMemoryFromButton();
}

QObject* VKMModuleControllerMEM::moduleMenuPref() { return utilitiesMenu(); }

void VKMModuleControllerMEM::updateModel() {
  const auto claim = beginProcessing();
  if (!claim) return;  // the previous cycle's view update has not run yet
  VKMModuleModelMEM* m = model();
  if (!m) return;
  // The sample must come first: updateTopProcess adds its list to the current sample, and loading
  // a new one afterwards would drop that list.
  m->updateModel();
  // The flag is the one the previous cycle's view update published.
  if (isProcessingExtra()) m->updateTopProcess();
}

void VKMModuleControllerMEM::willUpdateViews() { setIsProcessingExtra(isModuleShown()); }
