#pragma once
// The network module's principal class. The model follows the interface chosen
// in a panel through a binding; refreshes run the model's update on the refresh
// queue and the view controller's on the main queue, one cycle at a time.
#include "common/modules/VKMGenericModuleController.h"

class VKMModuleModelNET;
class VKMViewsControllerNET;

class VKMModuleControllerNET : public VKMGenericModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerNET();

  QString moduleName() const override { return QStringLiteral("NET"); }

  // The utilities: network settings always; the network tools and the
  // wireless diagnostics only where an application stands in for them.
  void buildMenuActions();
  QObject* moduleMenuPref() override;

  VKMModuleModelNET* model() const;
  VKMViewsControllerNET* viewsController() const;
};
