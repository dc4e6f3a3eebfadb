#pragma once
// BlueZ as python3-dbusmock's bluez5 template fakes it, on the private bus that
// main() starts (its system-bus address points there). Alive while the object
// is; the mock's quirks are smoothed here: PairDevice keeps the class it was
// created with (so the class is stored with UpdateProperties), and a Battery1
// added later is announced by a change of its level.
#include <QProcess>
#include <QString>
#include <QVariantMap>

namespace tvtest {

class FakeBlueZ {
 public:
  FakeBlueZ();
  ~FakeBlueZ();
  FakeBlueZ(const FakeBlueZ&) = delete;
  FakeBlueZ& operator=(const FakeBlueZ&) = delete;

  bool ok() const { return ok_; }
  // "AA:BB:..." to the mock's object path on hci0.
  static QString devicePath(const QString& address, const QString& adapter = QStringLiteral("hci0"));

  bool addAdapter(const QString& name = QStringLiteral("hci0"));
  bool addDevice(const QString& address, const QString& alias);
  // Paired with the class stored (0 for a low-energy device).
  bool pair(const QString& address, quint32 deviceClass);
  bool setDeviceProperties(const QString& address, const QVariantMap& properties);
  bool addBattery(const QString& address, int percentage);
  bool setBattery(const QString& address, int percentage);
  bool connectDevice(const QString& address);     // as if the device connected itself
  bool disconnectDevice(const QString& address);
  bool setPowered(bool on);
  // Replaces a method of a device's Device1 with `code` (python, as dbusmock runs it).
  bool addDeviceMethod(const QString& address, const QString& name, const QString& code);
  // Calls a method of org.freedesktop.DBus.Mock or org.bluez.Mock; false on an error reply.
  bool mockCall(const QString& path, const QString& interface, const QString& method, const QVariantList& args);

 private:
  QProcess process_;
  bool ok_ = false;
};

}  // namespace tvtest
