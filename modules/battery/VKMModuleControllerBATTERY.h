#pragma once
// The battery module's principal class. It runs the model on the first tick
// 5 seconds after its last run (the views still refresh on every tick) and
// asks for the top energy users only while a window shows the module, or
// always in a widget. The main-queue block at the end of each cycle decides
// that for the next cycle, through the base's flag the refresh queue reads; a
// panel coming on screen raises it at once.
#include "common/modules/VKMGenericModuleController.h"

class VKMModuleModelBATTERY;
class VKMViewsControllerBATTERY;

class VKMModuleControllerBATTERY : public VKMGenericModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerBATTERY();

  QString moduleName() const override { return QStringLiteral("BATTERY"); }

  // "Battery Preferences...", opening the desktop's power settings.
  QObject* moduleMenuPref() override;
  void buildMenuActions();

  void updateModel() override;
  // Publishes what the next model refresh needs (see the base's updateViews).
  void willUpdateViews() override;

  VKMModuleModelBATTERY* model() const;
  VKMViewsControllerBATTERY* viewsController() const;

  // The shortest spacing of two model updates.
  static constexpr double kModelInterval = 5.0;
  // How much early a refresh may read the clock and still count as the one
  // the model is due on: the model's turn waits for the models before it on
  // the refresh queue, which take varying time, so five 1-second refreshes
  // after a late turn may read 4.99 s.
  static constexpr double kLeeway = 0.25;
  // Whether a refresh `elapsed` seconds after the last model run runs the model.
  static bool isModelDue(double elapsed) { return elapsed >= kModelInterval - kLeeway; }
  // How far apart the model runs are with refreshes `period` seconds apart:
  // on the first refresh it is due, so the interval rounded up to whole
  // refreshes. The panels' samples are this far apart.
  static double modelSpacing(double period);

 private:
  double lastModelRun_ = -1;  // monotonic seconds; below 0: never
};
