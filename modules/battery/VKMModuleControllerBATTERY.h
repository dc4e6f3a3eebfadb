#pragma once
// The battery module's principal class. It runs the model at most every 5
// seconds (the views still refresh on every tick) and asks for the top energy
// users only while a window shows the module, or always in a widget. The
// main-queue block at the end of each cycle decides that for the next cycle,
// through an atomic flag the refresh queue reads.
#include "common/modules/VKMGenericModuleController.h"

#include <atomic>

class VKMModuleModelBATTERY;
class VKMViewsControllerBATTERY;

class VKMModuleControllerBATTERY : public VKMGenericModuleController {
  Q_OBJECT
  Q_PROPERTY(bool isProcessingExtra READ isProcessingExtra WRITE setIsProcessingExtra)
 public:
  VKMModuleControllerBATTERY();

  QString moduleName() const override { return QStringLiteral("BATTERY"); }

  // "Battery Preferences...", opening the desktop's power settings.
  QObject* moduleMenuPref() override;
  void buildMenuActions();

  void updateModel() override;
  // Publishes what the next model refresh needs (see the base's updateViews).
  void willUpdateViews() override;

  bool isProcessingExtra() const { return isProcessingExtra_.load(); }
  void setIsProcessingExtra(bool v) { isProcessingExtra_.store(v); }

  VKMModuleModelBATTERY* model() const;
  VKMViewsControllerBATTERY* viewsController() const;

  // The shortest spacing of two model updates.
  static constexpr double kModelInterval = 5.0;

 private:
  std::atomic<bool> isProcessingExtra_{false};
  double lastModelRun_ = -1;  // monotonic seconds; below 0: never
};
