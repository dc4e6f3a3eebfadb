#pragma once
// The Bluetooth module's principal class.
#include "common/modules/VKMGenericModuleController.h"

class VKMModuleModelBT;
class VKMViewsControllerBT;

class VKMModuleControllerBT : public VKMGenericModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerBT() = default;
  ~VKMModuleControllerBT() override;

  const QMetaObject* viewControllerClass() const override;
  const QMetaObject* ncViewControllerClass() const override;
  const QMetaObject* modelObjClass() const override;
  const QMetaObject* notificationObjClass() const override;
  QString moduleName() const override { return QStringLiteral("Bluetooth"); }

  void updateModel() override;
  void updateViews() override;
  // "Open Bluetooth Preferences...", "Open Sound Preferences...".
  QObject* moduleMenuPref() override;
  void buildMenuActions();
  // "Toggle Bluetooth", only while the private module can switch the power.
  QObject* moduleMenuOption() override;
  Q_INVOKABLE void toggleSystemBluetooth();

  VKMModuleModelBT* model() const;
  VKMViewsControllerBT* viewsController() const;
};
