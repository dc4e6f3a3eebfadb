#include "modules/bluetooth/VKMModuleControllerBT.h"

#include "modules/bluetooth/VKMButtonBT.h"
#include "modules/bluetooth/VKMPopUpButtonBT.h"
#include "modules/bluetooth/VKMTextFieldBT.h"

#include "common/services/YRProcessExtraManager.h"
#include "modules/bluetooth/VKMModuleModelBT.h"
#include "modules/bluetooth/VKMNCViewsControllerBT.h"
#include "modules/bluetooth/VKMNotificationBT.h"
#include "modules/bluetooth/VKMViewsControllerBT.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/BlueZClient.h"
#include "platform/menu/Menu.h"

#include <QPointer>

TV_REGISTER_CLASS(VKMModuleControllerBT)

VKMModuleControllerBT::~VKMModuleControllerBT() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

const QMetaObject* VKMModuleControllerBT::viewControllerClass() const { return &VKMViewsControllerBT::staticMetaObject; }

const QMetaObject* VKMModuleControllerBT::ncViewControllerClass() const {
  return &VKMNCViewsControllerBT::staticMetaObject;
}

const QMetaObject* VKMModuleControllerBT::modelObjClass() const { return &VKMModuleModelBT::staticMetaObject; }

const QMetaObject* VKMModuleControllerBT::notificationObjClass() const { return &VKMNotificationBT::staticMetaObject; }

VKMModuleModelBT* VKMModuleControllerBT::model() const { return qobject_cast<VKMModuleModelBT*>(modulemodelobj.get()); }

VKMViewsControllerBT* VKMModuleControllerBT::viewsController() const {
  return qobject_cast<VKMViewsControllerBT*>(viewcontroller.get());
}

void VKMModuleControllerBT::updateModel() {
  const auto claim = beginProcessing();
  if (!claim) return;
  if (VKMModuleModelBT* m = model()) m->updateModel();
}

void VKMModuleControllerBT::updateViews() {
  QPointer<VKMModuleControllerBT> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    if (self->moduleUsed == 0) {
      if (self->viewcontroller) self->viewcontroller->updateViews();
    } else if (self->moduleUsed == 1) {
      if (self->ncviewcontroller) self->ncviewcontroller->updateViews();
    }
    self->endProcessing();
  });
}

void VKMModuleControllerBT::buildMenuActions() {
  dicoActions = {
      QVariantMap{{QStringLiteral("Open Bluetooth Preferences..."), QStringLiteral("/System/Library/PreferencePanes/Bluetooth.prefPane")}},
      QVariantMap{{QStringLiteral("Open Sound Preferences..."), QStringLiteral("/System/Library/PreferencePanes/Sound.prefPane")}}};
}

QObject* VKMModuleControllerBT::moduleMenuPref() {
  if (dicoActions.isEmpty()) buildMenuActions();
  return utilitiesMenu();
}

QObject* VKMModuleControllerBT::moduleMenuOption() {
  if (YRProcessExtraManager::systemBlueToothState() == -1) return nullptr;
  auto* menu = new tv::Menu(QString());
  menu->addItem(VKMLoc(QStringLiteral("Toggle Bluetooth")), this, "toggleSystemBluetooth");
  return menu;
}

void VKMModuleControllerBT::toggleSystemBluetooth() {
  const int state = tv::BlueZClient::shared()->powered();
  if (state == 0) YRProcessExtraManager::systemBlueToothSetState(true);
  else if (state == 1) YRProcessExtraManager::systemBlueToothSetState(false);
}
