#pragma once
// The Bluetooth view controller: redraws the module's views after each
// refresh and owns the module's settings: the two parts of the menu-bar item,
// the menu-bar connection switch, and the two device tables with each paired
// device's menu-bar and panel options and its alert options. It loads them,
// writes them through the settings store and announces them in the process.
#include "common/modules/VKMGenericViewController.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <QVariantMap>

class QListWidget;
class VKMButtonBT;
class VKMPopUpButtonBT;
class VKMTextFieldBT;

class VKMViewsControllerBT : public VKMGenericViewController {
  Q_OBJECT
 public:
  static constexpr double kRowHeight = 21.0;
  static constexpr double kReloadDebounce = 1.0;

  VKMViewsControllerBT() = default;
  ~VKMViewsControllerBT() override;

  void awakeFromNib() override;
  void registerNotification() override;
  void loadPreferences() override;
  void updateViews() override;

  // Outlets.
  QPointer<VKMButtonBT> showMainBTIcon, showModuleName, disableConnectionDisconnection;
  QPointer<QListWidget> preferencesModuleTableView, preferencesNotificationTableView;
  QPointer<VKMButtonBT> deviceShowIcon, deviceShowBatteryLevel, deviceShowInWindow;
  QPointer<VKMPopUpButtonBT> deviceIconType, deviceBatteryLevelType;
  VKMPopUpButtonBT* popupIconsSelector() const { return deviceIconType; }
  QPointer<VKMButtonBT> notifyConnect, notifyDisconnect, notifyLessthan, notifyMorethan, btnShotcutActive;
  QPointer<VKMPopUpButtonBT> popupLessthan, popupMorethan;
  QPointer<VKMTextFieldBT> txtFieldShortcut;

  // The table rows: the devices of modelData without the internal battery.
  QStringList realBTKeys() const;
  QVariantMap devicesModuleSettings() const { return devicesModuleSettings_; }
  QVariantMap devicesNotificationSettings() const { return devicesNotificationSettings_; }
  int tableReloads() const { return reloads_; }

  void populateIconsPopUP();
  qint64 selectSubItemsDisplayed(QObject* sender = nullptr);
  void actionSelectShowLabel3Letters(QObject* sender);
  void actionDisableConnectionDisconnection(QObject* sender);
  void actionOpenBluetoothPref(QObject* sender);
  void testRunAction(QObject* sender);

  void updateTableView();
  void updateTableViewNotif();
  void updateTableViewNotifForce();
  void moduleSelectionDidChange();
  void notificationSelectionDidChange();

  void actionChangeIcons(QObject* sender);
  void actionChangeBatteryLevelType(QObject* sender);
  void actionChangeWindowHideDevice(QObject* sender);
  void actionChangeIncludeIconDevice(QObject* sender);
  void actionChangeShowBatteryDevice(QObject* sender);

  void actionNotifyConnect(QObject* sender);
  void actionNotifyDisconnect(QObject* sender);
  void actionNotifyLessThan(QObject* sender);
  void actionNotifyMoreThan(QObject* sender);
  void actionNotifyLessThanValue(QObject* sender);
  void actionNotifyMoreThanValue(QObject* sender);
  void actionNotifyWithShortcut(QObject* sender);
  void actionShortcutName(QObject* sender);

  void saveModuleDevicesSettings();
  void saveNotifyDevicesSettings();

 private:
  void fillTable(QListWidget* table, const QStringList& keys, const QVariantMap& devices);
  void applyModuleEnabling();
  void applyNotificationEnabling();
  void saveModuleEntry();
  void saveNotificationEntry();
  void VKMTodaySettingsDidChangedReceived(const tv::Notification&);

  QVariantMap devicesModuleSettings_;
  QVariantMap devicesNotificationSettings_;
  bool isPopulateIconsPopUPAlready_ = false;
  double lastReceivedNotifDate_ = -1;  // monotonic; -1 cleared
  // The address each table's selection stands for: an edit is saved under the
  // device the user chose, even when the rows moved since.
  QString selectedModuleAddress_, selectedNotificationAddress_;
  int reloads_ = 0;
};
