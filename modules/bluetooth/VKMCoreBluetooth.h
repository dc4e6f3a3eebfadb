#pragma once
// Reads the battery level of paired low-energy devices through BlueZ and keeps
// the LE battery dictionary (address -> level). In the host a pass connects to
// each device without a registry level (Device1.Connect), waits for its
// services (ServicesResolved), takes Battery1's Percentage as the Battery
// Level, then disconnects, and writes every level to the LE file; inside the
// widget a pass reads that file instead. Passes run on the main thread, where
// the reader is also released. A link the reader made ends with its pass or
// with the reader, even one whose Connect is still on its way: that link is
// dropped once the Connect answers, unless a new pass has taken the Connect
// over to read the device.
#include "platform/core/Clock.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

class VKMIOREGBluetooth;
class VKMPairedDevices;
namespace tv {
class BlueZClient;
}

class VKMCoreBluetooth : public QObject {
  Q_OBJECT
 public:
  static constexpr int kStatePoweredOff = 4;
  static constexpr int kStatePoweredOn = 5;
  static constexpr int kHostInterval = 300;
  static constexpr int kWidgetInterval = 60;
  // How long a device with the Battery Service may take to show its Battery1
  // after its services are resolved; then it counts as without the level.
  static constexpr double kCharacteristicWait = 5.0;

  // The process's readers (tests give their own sources).
  VKMCoreBluetooth(tv::BlueZClient* client, VKMPairedDevices* paired, VKMIOREGBluetooth* registry,
                   QObject* parent = nullptr);
  VKMCoreBluetooth();
  ~VKMCoreBluetooth() override;

  static QString urlPathToPreferencesBT();
  // True while a reader holds a connection it made itself: records and
  // connection events show such a device disconnected.
  static bool isHeldByReader(const QString& address);

  bool isWidgetBS() const { return isWidgetBS_; }
  int checkInterval() const { return checkInterval_; }
  int currentManagerState() const { return currentManagerState_; }
  int passCount() const { return passes_; }

  void checkBLEBatteryLevelIfNeeded();
  void checkBatteryLevelForPairedPeripherals();
  void pairedDeviceDidChange();
  QStringList filterPairedDevicePeripherical() const;
  void cancelCurrentPeripherals();
  void centralManagerDidUpdateState(int state);
  void updateBatteryLevelForUIID(const QString& identifier, int level);
  void getBLEBTFromMain();

  QVariantMap bleCurrentBatteryData() const;
  QSet<QString> peripheralsToIgnore() const { return ignore_; }
  QSet<QString> peripheralsDidAnswered() const { return answered_; }
  QStringList currentPeripherals() const { return pass_.keys(); }

 private:
  struct Peripheral {
    QString identifier;
    QString address;
    bool connectedByUs = false;
    bool wasConnected = false;
    bool servicesSeen = false;
    tv::Clock::TimerId wait = 0;
  };
  void pass();
  void evaluate();
  void evaluate(const QString& identifier);
  void finish(const QString& identifier, bool ignore);
  void release(const QString& address);
  friend class VKMCoreBluetoothConnect;
  bool waitsForConnect(const QString& address) const;
  void connectFailed(const QString& address);

  QPointer<tv::BlueZClient> client_;
  VKMPairedDevices* paired_;
  VKMIOREGBluetooth* registry_;
  bool isWidgetBS_ = false;
  int checkInterval_ = kHostInterval;
  int currentManagerState_ = 0;
  double lastDateCheck_ = 0;  // monotonic seconds, under mutex_ (refreshes and paired changes stamp it)
  int passes_ = 0;
  QHash<QString, Peripheral> pass_;  // by identifier
  QSet<QString> ignore_;
  QSet<QString> answered_;
  mutable QMutex mutex_;
  QVariantMap levels_;
};
