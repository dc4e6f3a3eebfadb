#pragma once
// The temperature module's principal class. The model follows the view
// controller's sensor choice through a binding.
#include "common/modules/VKMSensorModuleController.h"

class VKMModuleModelTEMP;
class VKMViewsControllerTEMP;

class VKMModuleControllerTEMP : public VKMSensorModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerTEMP();

  QString moduleName() const override { return QStringLiteral("TEMP"); }

  // "Sort by Name" (tag 0) and "Sort by Temperature" (tag 1).
  QObject* moduleMenuOption() override;
  Q_INVOKABLE void changeOption(QObject* sender);

  VKMModuleModelTEMP* model() const;
  VKMViewsControllerTEMP* viewsController() const;
};
