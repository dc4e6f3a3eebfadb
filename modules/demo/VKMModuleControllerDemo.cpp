/*
 * Tells the generic controller which view controller, model and notification classes make up the
 * demo module, and drives its refresh. updateModel claims the cycle and runs the model;
 * updateViews redraws on the main queue and then ends the cycle, so an update asked for in between
 * is skipped.
 */
#include "modules/demo/VKMModuleControllerDemo.h"

#include "common/modules/VKMGenericModuleModel.h"
#include "modules/demo/VKMModuleModelDemo.h"
#include "modules/demo/VKMNotificationDemo.h"
#include "modules/demo/VKMViewControllerDemo.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"

#include <QPointer>

TV_REGISTER_CLASS(VKMModuleControllerDemo)

const QMetaObject* VKMModuleControllerDemo::viewControllerClass() const {
  return &VKMViewControllerDemo::staticMetaObject;
}

const QMetaObject* VKMModuleControllerDemo::modelObjClass() const { return &VKMModuleModelDemo::staticMetaObject; }

const QMetaObject* VKMModuleControllerDemo::notificationObjClass() const {
  return &VKMNotificationDemo::staticMetaObject;
}

void VKMModuleControllerDemo::updateModel() {
  const auto claim = beginProcessing();
  if (!claim) return;  // the previous refresh is still under way
  modulemodelobj->updateModel();
}

void VKMModuleControllerDemo::updateViews() {
  QPointer<VKMModuleControllerDemo> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    if (self->viewcontroller) self->viewcontroller->updateViews();
    // Reached even without a view controller; otherwise the cycle would stay open and later
    // updates would be skipped.
    self->endProcessing();
  });
}
