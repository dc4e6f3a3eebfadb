#pragma once
// The fans module's principal class. The model follows the view controller's
// fan choice through a binding. A refresh queues the model's work and then the
// views' on the main queue, in that order, so no busy flag is needed.
#include "common/modules/VKMGenericModuleController.h"

class VKMModuleModelFans;
class VKMViewsControllerFans;

class VKMModuleControllerFans : public VKMGenericModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerFans();

  QString moduleName() const override { return QStringLiteral("Fans"); }

  // The settings pane while the helper is installed and up to date, else the
  // helper prompt; asked again on every call.
  QWidget* preferencesModuleView() const override;
  QObject* moduleMenuPref() override { return utilitiesMenu(); }

  void updateModel() override;
  void updateViews() override;

  VKMModuleModelFans* model() const;
  VKMViewsControllerFans* viewsController() const;
};
