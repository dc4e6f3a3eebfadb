/*
 * Ties the Bluetooth module together: the constructor names the view, notification-centre, model
 * and notification classes, and the two menu methods supply its preference and option menus. The
 * option menu leads to toggleSystemBluetooth(), which reads the adapter's power from BlueZ and
 * asks for the opposite.
 */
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
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/BlueZClient.h"
#include "platform/menu/Menu.h"

TV_REGISTER_CLASS(VKMModuleControllerBT)

VKMModuleControllerBT::VKMModuleControllerBT() {
  setModuleClasses<VKMViewsControllerBT, VKMNCViewsControllerBT, VKMModuleModelBT, VKMNotificationBT>();
}

VKMModuleControllerBT::~VKMModuleControllerBT() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

// Null while there is no model object or when it is of another class, so callers must check.
VKMModuleModelBT* VKMModuleControllerBT::model() const { return qobject_cast<VKMModuleModelBT*>(modulemodelobj.get()); }

VKMViewsControllerBT* VKMModuleControllerBT::viewsController() const {
  return qobject_cast<VKMViewsControllerBT*>(viewcontroller.get());
}

// Each entry is a map with a single pair, the menu title as key and the path to open as value.
void VKMModuleControllerBT::buildMenuActions() {
  dicoActions = {QVariantMap{{QStringLiteral("Open Bluetooth Preferences..."),
                              QStringLiteral("/System/Library/PreferencePanes/Bluetooth.prefPane")}},
                 QVariantMap{{QStringLiteral("Open Sound Preferences..."),
                              QStringLiteral("/System/Library/PreferencePanes/Sound.prefPane")}}};
}

QObject* VKMModuleControllerBT::moduleMenuPref() {
  // The list is built on the first request and kept, so later calls do not rebuild it.
  if (dicoActions.isEmpty()) buildMenuActions();
  return utilitiesMenu();
}

QObject* VKMModuleControllerBT::moduleMenuOption() {
  if (YRProcessExtraManager::systemBlueToothState() == -1) return nullptr;
  tv::Menu* menu = ownMenu(MenuKind::Option);
  // The action is given as a string, so renaming the method means changing it here too; the
  // compiler will not notice a mismatch.
  menu->addItem(VKMLoc(QStringLiteral("Toggle Bluetooth")), this, "toggleSystemBluetooth");
  return menu;
}

void VKMModuleControllerBT::toggleSystemBluetooth() {
  // Only 0 and 1 are acted on; with any other value the power is not known and nothing is
  // switched.
  const int state = tv::BlueZClient::shared()->powered();
  if (state == 0)
    YRProcessExtraManager::systemBlueToothSetState(true);
  else if (state == 1)
    YRProcessExtraManager::systemBlueToothSetState(false);
}
