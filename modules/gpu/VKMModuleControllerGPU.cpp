#include "modules/gpu/VKMModuleControllerGPU.h"

#include "modules/gpu/VKMModuleModelGPU.h"
#include "modules/gpu/VKMNCViewsControllerGPU.h"
#include "modules/gpu/VKMNotificationGPU.h"
#include "modules/gpu/VKMViewsControllerGPU.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/menu/Menu.h"

#include <QPointer>

TV_REGISTER_CLASS(VKMModuleControllerGPU)

const QMetaObject* VKMModuleControllerGPU::viewControllerClass() const {
  return &VKMViewsControllerGPU::staticMetaObject;
}

const QMetaObject* VKMModuleControllerGPU::ncViewControllerClass() const {
  return &VKMNCViewsControllerGPU::staticMetaObject;
}

const QMetaObject* VKMModuleControllerGPU::modelObjClass() const { return &VKMModuleModelGPU::staticMetaObject; }

const QMetaObject* VKMModuleControllerGPU::notificationObjClass() const {
  return &VKMNotificationGPU::staticMetaObject;
}

VKMModuleModelGPU* VKMModuleControllerGPU::model() const {
  return qobject_cast<VKMModuleModelGPU*>(modulemodelobj.get());
}

VKMViewsControllerGPU* VKMModuleControllerGPU::viewsController() const {
  return qobject_cast<VKMViewsControllerGPU*>(viewcontroller.get());
}

void VKMModuleControllerGPU::bindVariables() {
  VKMGenericModuleController::bindVariables();
  if (model() && viewsController())
    tv::bind(model(), "selectedGPUForMenuBar", viewsController(), "selectedGPUForMenuBar");
}

void VKMModuleControllerGPU::unbindVariables() {
  VKMGenericModuleController::unbindVariables();
  if (model()) tv::unbind(model(), "selectedGPUForMenuBar");
}

QObject* VKMModuleControllerGPU::moduleMenuPref() {
  auto* menu = new tv::Menu;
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

void VKMModuleControllerGPU::updateViews() {
  QPointer<VKMModuleControllerGPU> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    if (self->moduleUsed == 0) {
      if (self->viewcontroller) self->viewcontroller->updateViews();
    } else if (self->moduleUsed == 1) {
      if (self->ncviewcontroller) self->ncviewcontroller->updateViews();
    }
  });
}
