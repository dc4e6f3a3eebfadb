#pragma once
// The Bluetooth alerts: on every refresh each paired device is compared with
// what the previous refresh saw; a connection or disconnection, and a battery
// level rising above or falling below the device's thresholds, raise a
// notification and, when the device asks for one, run its shortcut. A rising
// alert fires once and is re-armed by the next fall, and the other way round.
// The first refresh of a device only records what it sees.
#include "common/modules/VKMGenericPreferenceNotificationview.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>

class VKMPreferenceNotificationviewBT : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
 public:
  explicit VKMPreferenceNotificationviewBT(QWidget* parent = nullptr);
  ~VKMPreferenceNotificationviewBT() override;

  void awakeFromNib() override;
  void updatePreferences(const QVariant& settings);
  void testRunAction(const QVariant& address);
  QStringList realBTKeys() const;
  void updateNotificationStatus() override;
  void updateNotificationStatusForKey(const QString& address);
  void runShortcutIfNeeded(const QString& address);

  struct DeviceState {
    bool isExternalConnected = false;
    bool isCheckedAtLeastOnce = false;
    float lastPercBatteryLevel = 0;
    int isCharging = 0;
    int isUnCharging = 0;
    int hasBeenAlertedCharging = 0;
    int hasBeenAlertedUnCharging = 0;
  };
  DeviceState stateFor(const QString& address) const { return states_.value(address); }
  bool hasSettings() const { return hasSettings_; }
  QVariantMap devicesNotificationSettings() const { return devicesNotificationSettings_; }

 protected:
  bool event(QEvent* event) override;

 private:
  QVariantMap devicesNotificationSettings_;
  bool hasSettings_ = false;
  QHash<QString, DeviceState> states_;
};
