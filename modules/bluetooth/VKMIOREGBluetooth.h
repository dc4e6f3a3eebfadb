#pragma once
// Two battery sources of the device list: the registry battery dictionary
// (the kernel's HID battery entries, address -> percent 0..100) and the helper
// Bluetooth dictionary (the sensor helper's Bluetooth reply). In the host the
// helper is asked every 30 s and after a wake and its answer written to the
// helper file; inside a widget that file is read instead. Both dictionaries
// are replaced whole under a lock; readers get copies.
#include "platform/core/Clock.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

class VKMXPCRequesterObject;

class VKMIOREGBluetooth : public QObject {
  Q_OBJECT
 public:
  static constexpr double kReloadInterval = 30.0;

  static VKMIOREGBluetooth* sharedInstance();
  // Runs the creation steps with `requester` as the sensor-helper client.
  explicit VKMIOREGBluetooth(VKMXPCRequesterObject* requester, QObject* parent = nullptr);
  ~VKMIOREGBluetooth() override;

  static QString urlPathToPreferencesBT2();

  bool isWidgetBS() const { return isWidgetBS_; }
  void widgetSpe();
  void updateData();
  void startTimer();
  void updateXPCSystemProfileBlueToothDictionary();
  void getXPCSystemProfileBlueToothDictionaryFromMain();
  void workspaceDidWakeUp();

  QVariantMap systemBlueToothDictionary() const;
  // Invalid (nil) until a first answer.
  QVariant xpcSystemProfileBlueToothDictionary() const;

 private:
  void helperUpdateOnMain();

  bool isWidgetBS_ = false;
  QPointer<VKMXPCRequesterObject> requester_;
  mutable QMutex mutex_;
  QVariantMap registry_;
  QVariant helper_;
  tv::Clock::TimerId reloadTimer_ = 0;
};
