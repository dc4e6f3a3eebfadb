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
  // The device says no name: no Name, and its address as Alias, as BlueZ
  // gives it ("AA-BB-CC-DD-EE-FF"), or `alias` where the user gave one. Told
  // to no client: made before the client loads.
  bool forgetName(const QString& address, const QString& alias = QString());
  bool addBattery(const QString& address, int percentage);
  bool setBattery(const QString& address, int percentage);
  bool connectDevice(const QString& address);     // as if the device connected itself
  bool disconnectDevice(const QString& address);
  bool setPowered(bool on);
  // Replaces a method of a device's Device1 with `code` (python, as dbusmock runs it).
  bool addDeviceMethod(const QString& address, const QString& name, const QString& code);
  // Holds each Connect to the device until answerConnect(), so a test orders
  // the events itself. With `linkFirst` the link shows as soon as the Connect
  // arrives, as real adapters show it before they answer; otherwise it shows
  // on showLink(). A Disconnect drops the link and ends a held Connect with an
  // error, as BlueZ aborts it.
  bool holdConnects(const QString& address, bool linkFirst);
  bool connectHeld(const QString& address);  // a Connect waits for its answer
  // Runs `code` (python, as dbusmock runs it: what the connection brings) and
  // answers the held Connect with success; false when none waits.
  bool answerConnect(const QString& address, const QString& code = QString());
  // Shows the link of an answered Connect, unless a Disconnect came since.
  bool showLink(const QString& address);
  int disconnects(const QString& address);  // Disconnects received since holdConnects(); -1 on an error
  // Calls a method of org.freedesktop.DBus.Mock or org.bluez.Mock; false on an error reply.
  bool mockCall(const QString& path, const QString& interface, const QString& method, const QVariantList& args);

 private:
  // Runs `code` as a method of the device that sets `ret` to an integer; -1 on an error.
  int runOnDevice(const QString& address, const QString& code);

  QProcess process_;
  bool ok_ = false;
};

}  // namespace tvtest
