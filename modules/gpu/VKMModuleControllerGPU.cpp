/*
 * Ties the GPU module together: it names the module's four classes to the base, binds the model to
 * the view controller's GPU choice, and builds the utilities menu whose items call back into this
 * object.
 */
#include "modules/gpu/VKMModuleControllerGPU.h"

#include "modules/gpu/VKMModuleModelGPU.h"
#include "modules/gpu/VKMNCViewsControllerGPU.h"
#include "modules/gpu/VKMNotificationGPU.h"
#include "modules/gpu/VKMViewsControllerGPU.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/menu/Menu.h"

TV_REGISTER_CLASS(VKMModuleControllerGPU)

VKMModuleControllerGPU::VKMModuleControllerGPU() {
  setModuleClasses<VKMViewsControllerGPU, VKMNCViewsControllerGPU, VKMModuleModelGPU, VKMNotificationGPU>();
  // The property is named by a string that must equal the one the model declares; the compiler
  // does not check it.
  setModelFollowsViewController("selectedGPUForMenuBar");
}

// Null while there is no model or when it is of another class, so callers must check.
VKMModuleModelGPU* VKMModuleControllerGPU::model() const {
  return qobject_cast<VKMModuleModelGPU*>(modulemodelobj.get());
}

VKMViewsControllerGPU* VKMModuleControllerGPU::viewsController() const {
  return qobject_cast<VKMViewsControllerGPU*>(viewcontroller.get());
}

QObject* VKMModuleControllerGPU::moduleMenuPref() {
  tv::Menu* menu = ownMenu(MenuKind::Utilities);
  // Actions are given as text with a trailing colon, so renaming a method below means changing its
  // string here.
  menu->addItem(VKMLoc(QStringLiteral("Open Activity Monitor...")), this, "actionOpenActivityMonitor:", QString());
  menu->addItem(VKMLoc(QStringLiteral("Open Console...")), this, "actionOpenConsole:", QString());
  menu->addItem(VKMLoc(QStringLiteral("Open Terminal...")), this, "actionOpenTerminal:", QString());
  return menu;
}

void VKMModuleControllerGPU::actionOpenActivityMonitor(QObject*) {
  openUtilityAppWithPathOrIdentifier(QStringLiteral("com.apple.ActivityMonitor"));
}

void VKMModuleControllerGPU::actionOpenConsole(QObject*) {
  openUtilityAppWithPathOrIdentifier(QStringLiteral("com.apple.Console"));
}

void VKMModuleControllerGPU::actionOpenTerminal(QObject*) {
  openUtilityAppWithPathOrIdentifier(QStringLiteral("com.apple.Terminal"));
}

void VKMModuleControllerGPU::updateModel() {
  if (modulemodelobj) modulemodelobj->updateModel();
}
