#pragma once
// The Bluetooth module's principal class.
#include "common/modules/VKMGenericModuleController.h"

class VKMModuleModelBT;
class VKMViewsControllerBT;

class VKMModuleControllerBT : public VKMGenericModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerBT();
  ~VKMModuleControllerBT() override;

  QString moduleName() const override { return QStringLiteral("Bluetooth"); }

  // "Open Bluetooth Preferences...", "Open Sound Preferences...".
  QObject* moduleMenuPref() override;
  void buildMenuActions();
  // "Toggle Bluetooth", only while the power can be switched (the private
  // module, or else BlueZ's adapter).
  QObject* moduleMenuOption() override;
  Q_INVOKABLE void toggleSystemBluetooth();

  VKMModuleModelBT* model() const;
  VKMViewsControllerBT* viewsController() const;
};
