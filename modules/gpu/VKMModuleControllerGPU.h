#pragma once
// The GPU module's principal class. The model follows the view controller's
// choice of GPU through a binding; refreshes run the model's update on the
// refresh queue and the view controller's on the main queue.
#include "common/modules/VKMGenericModuleController.h"

class VKMModuleModelGPU;
class VKMViewsControllerGPU;

class VKMModuleControllerGPU : public VKMGenericModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerGPU();

  QString moduleName() const override { return QStringLiteral("GPU"); }

  // Open Activity Monitor, Console and Terminal (their Linux counterparts).
  QObject* moduleMenuPref() override;
  Q_INVOKABLE void actionOpenActivityMonitor(QObject* sender);
  Q_INVOKABLE void actionOpenConsole(QObject* sender);
  Q_INVOKABLE void actionOpenTerminal(QObject* sender);

  // No busy flag here: the model skips an update while the previous one runs.
  void updateModel() override;

  VKMModuleModelGPU* model() const;
  VKMViewsControllerGPU* viewsController() const;
};
