#pragma once
// Batteries that Bluetooth and other HID devices report through the kernel:
// the /sys/class/power_supply entries named "hid-<address>-battery" under
// tv::paths::sysRoot(). They stand in for the battery properties of the
// platform's HID services.
#include <QList>
#include <QString>

struct YRHIDBattery {
  QString name;      // the entry's folder name
  QString address;   // "aa-bb-cc-dd-ee-ff"; empty when the name holds none
  QString product;   // model_name; empty when absent
  QString scope;     // "Device", "System" or empty
  int capacity = -1; // percent as the kernel reports it; -1 when absent
  bool bluetooth = false;  // the HID bus is Bluetooth (0005 in HID_ID)
};

class YRBluetoothHIDBatteries {
 public:
  // Every "hid-*-battery" entry, by name.
  static QList<YRHIDBattery> read();
  static QList<YRHIDBattery> read(const QString& sysRoot);
};
