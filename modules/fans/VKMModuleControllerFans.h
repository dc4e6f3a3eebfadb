#pragma once
// The fans module's principal class. The model follows the view controller's
// fan choice through a binding.
#include "common/modules/VKMSensorModuleController.h"

class VKMModuleModelFans;
class VKMViewsControllerFans;

class VKMModuleControllerFans : public VKMSensorModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerFans();

  QString moduleName() const override { return QStringLiteral("Fans"); }


  VKMModuleModelFans* model() const;
  VKMViewsControllerFans* viewsController() const;
};
