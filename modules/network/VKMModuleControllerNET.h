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
  VKMModuleControllerNET() = default;

  const QMetaObject* viewControllerClass() const override;
  const QMetaObject* ncViewControllerClass() const override;
  const QMetaObject* modelObjClass() const override;
  const QMetaObject* notificationObjClass() const override;
  QString moduleName() const override { return QStringLiteral("NET"); }

  void bindVariables() override;
  void unbindVariables() override;

  // The utilities: network settings always; the network tools and the
  // wireless diagnostics only where an application stands in for them.
  void buildMenuActions();
  QObject* moduleMenuPref() override;

  void updateModel() override;
  void updateViews() override;

  VKMModuleModelNET* model() const;
  VKMViewsControllerNET* viewsController() const;
};
