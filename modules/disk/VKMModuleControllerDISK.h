#pragma once
// The disk module's principal class. The model follows the view controller's
// choice of volume through a binding. Timer refreshes run the model on the
// refresh queue under the busy flag; a forced refresh (a mount change, a
// volume chosen) is queued on the default-priority global queue too, so a hung
// network mount never freezes the interface, followed by its own view update.
#include "common/modules/VKMGenericModuleController.h"

class VKMModuleModelDISK;
class VKMViewsControllerDISK;

class VKMModuleControllerDISK : public VKMGenericModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerDISK();
  ~VKMModuleControllerDISK() override;

  QString moduleName() const override { return QStringLiteral("Disk"); }

  void registerNotification() override;
  // VKMDISKFORCEUPDATE: a forced scan, then a view update, off the main thread.
  Q_INVOKABLE void forceDiskupdate();
  // "Open Disk Utility..." (a disk utility of the desktop).
  QObject* moduleMenuPref() override;
  void buildMenuActions();

  VKMModuleModelDISK* model() const;
  VKMViewsControllerDISK* viewsController() const;
};
