#include "modules/memory/VKMModuleControllerMEM.h"

#include "common/services/YRProcessExtraManager.h"
#include "modules/memory/VKMModuleModelMEM.h"
#include "modules/memory/VKMNCViewsControllerMEM.h"
#include "modules/memory/VKMNotificationMEM.h"
#include "modules/memory/VKMViewsControllerMEM.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/menu/Menu.h"

#include <QPointer>

TV_REGISTER_CLASS(VKMModuleControllerMEM)

const QMetaObject* VKMModuleControllerMEM::viewControllerClass() const {
  return &VKMViewsControllerMEM::staticMetaObject;
}

const QMetaObject* VKMModuleControllerMEM::ncViewControllerClass() const {
  return &VKMNCViewsControllerMEM::staticMetaObject;
}

const QMetaObject* VKMModuleControllerMEM::modelObjClass() const { return &VKMModuleModelMEM::staticMetaObject; }

const QMetaObject* VKMModuleControllerMEM::notificationObjClass() const {
  return &VKMNotificationMEM::staticMetaObject;
}

VKMModuleModelMEM* VKMModuleControllerMEM::model() const {
  return qobject_cast<VKMModuleModelMEM*>(modulemodelobj.get());
}

VKMViewsControllerMEM* VKMModuleControllerMEM::viewsController() const {
  return qobject_cast<VKMViewsControllerMEM*>(viewcontroller.get());
}

QObject* VKMModuleControllerMEM::moduleMenuOption() {
  if (!YRProcessExtraManager::isInstalled()) return nullptr;
  auto* menu = new tv::Menu;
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
  m->updateModel();
  // The flag is the one the previous cycle's view update published.
  if (isProcessingExtra()) m->updateTopProcess();
}

void VKMModuleControllerMEM::updateViews() {
  QPointer<VKMModuleControllerMEM> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    self->setIsProcessingExtra(self->isModuleShown());
    if (self->moduleUsed == 0) {
      if (self->viewcontroller) self->viewcontroller->updateViews();
    } else if (self->moduleUsed == 1) {
      if (self->ncviewcontroller) self->ncviewcontroller->updateViews();
    }
    self->endProcessing();
  });
}
