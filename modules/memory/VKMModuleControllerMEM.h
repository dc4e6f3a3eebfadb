#pragma once
// The memory module's principal class. It paces the model: the top-five list
// is built only while a panel of the module is on screen, and always in a
// widget. The main-queue block at the end of each cycle decides for the next
// cycle, through the base's flag the refresh queue reads; a panel coming on
// screen raises it at once.
#include "common/modules/VKMGenericModuleController.h"

class VKMModuleModelMEM;
class VKMViewsControllerMEM;

class VKMModuleControllerMEM : public VKMGenericModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerMEM();

  QString moduleName() const override { return QStringLiteral("MEM"); }

  // "Clean memory", only while the private module is there; the caller owns it.
  QObject* moduleMenuOption() override;
  Q_INVOKABLE void actionCleanMemory(QObject* sender = nullptr);
  // Open Activity Monitor, Console and Terminal (their Linux counterparts).
  QObject* moduleMenuPref() override;

  void updateModel() override;
  // Publishes what the next model refresh needs (see the base's updateViews).
  void willUpdateViews() override;

  VKMModuleModelMEM* model() const;
  VKMViewsControllerMEM* viewsController() const;
};
