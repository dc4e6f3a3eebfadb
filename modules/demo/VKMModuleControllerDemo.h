/*
 * Supplies the generic module controller with the demo's classes and name, and overrides both
 * halves of a refresh, the model's update and the views'.
 */
#pragma once
#include "common/modules/VKMGenericModuleController.h"

// The demo module's principal class.
class VKMModuleControllerDemo : public VKMGenericModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerDemo() = default;

  const QMetaObject* viewControllerClass() const override;
  const QMetaObject* modelObjClass() const override;
  const QMetaObject* notificationObjClass() const override;
  QString moduleName() const override { return QStringLiteral("Demo"); }
  void updateModel() override;
  void updateViews() override;
};
