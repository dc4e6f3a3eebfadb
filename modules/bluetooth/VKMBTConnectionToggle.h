#pragma once
// Opening or closing one device's connection from a click on a device view
// (the menu-bar item or a panel row): one implementation both views own. It
// switches Bluetooth on first when it is off (and a second later connects),
// keeps the view busy until BlueZ answers or the device reports itself
// connected, and reports a failure in a modal alert. The main thread never
// waits: BlueZ's calls are asynchronous and answer on the main thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/desktop/BlueZClient.h"

namespace tv {
class BlueZClient;
}

class VKMBTConnectionToggle : public QObject {
  Q_OBJECT
 public:
  // `showBusy(true)` shows the view's busy state, `showBusy(false)` ends it;
  // `address()` is the view's current device address. The toggle is a child
  // of the view, so it goes with it.
  VKMBTConnectionToggle(QObject* view, std::function<QString()> address, std::function<void(bool busy)> showBusy);
  ~VKMBTConnectionToggle() override;

  bool isDeviceConnectingDisconnecting() const { return busy_; }
  // The client to call (the shared one unless a test gives its own).
  void setClient(tv::BlueZClient* client) { client_ = client; }
  tv::BlueZClient* client() const;

  void toggleIOBlueToothDeviceWithAddress(const QString& address);
  void toggleIOBlueToothDevice(const QString& address);
  void toggleDidComplete(int result, bool isConnected, const QString& name);
  // Observing the connect notification: added at creation.
  void addRegistration();
  void removeRegistration();
  void aDeviceDidConnect(const QString& address);

  static int systemBlueToothState();
  static void systemBlueToothSetState(int state);

  // Whether the user holds a link to the device (the low-energy reader's own
  // links do not count).
  static bool isUserConnected(const tv::BlueZClient* client, const QString& address);
  // The failure alert, texts looked up for `locOwner`; the name is filled in
  // by substitution, never used as a format.
  static void showFailure(const QObject* locOwner, bool stillConnected, const QString& name);

 private:
  // The toggle itself, once BlueZ's state is known.
  void startToggle(const QString& address);

  QPointer<QObject> view_;
  std::function<QString()> address_;
  std::function<void(bool)> showBusy_;
  QPointer<tv::BlueZClient> client_;
  bool busy_ = false;
};
