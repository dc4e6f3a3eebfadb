/*
 * Runs one connect or disconnect attempt at a time for a device view. A click enters at
 * toggleIOBlueToothDeviceWithAddress, waits for the client to load, passes startToggle, which may
 * switch the power on, and reaches toggleIOBlueToothDevice, which makes the request. The attempt
 * ends in toggleDidComplete, called by the reply or by the connect notification. Since the view
 * can disappear between these steps, each delayed block checks a guarded pointer before going on.
 */
#include "modules/bluetooth/VKMBTConnectionToggle.h"

#include "common/modules/VKMLocalization.h"
#include "common/services/YRProcessExtraManager.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMCoreBluetooth.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Alert.h"
#include "platform/desktop/BlueZClient.h"

VKMBTConnectionToggle::VKMBTConnectionToggle(QObject* view, std::function<QString()> address,
                                             std::function<void(bool)> showBusy)
    : QObject(view), view_(view), address_(std::move(address)), showBusy_(std::move(showBusy)) {
  addRegistration();
}

VKMBTConnectionToggle::~VKMBTConnectionToggle() { removeRegistration(); }

tv::BlueZClient* VKMBTConnectionToggle::client() const {
  return client_ ? client_.data() : tv::BlueZClient::shared();
}

int VKMBTConnectionToggle::systemBlueToothState() { return YRProcessExtraManager::systemBlueToothState(); }

void VKMBTConnectionToggle::systemBlueToothSetState(int state) { YRProcessExtraManager::systemBlueToothSetState(state != 0); }

bool VKMBTConnectionToggle::isUserConnected(const tv::BlueZClient* client, const QString& address) {
  if (!client) return false;
  const auto d = client->device(address);
  // A device that is connected only because the reader holds it counts as not connected, so a
  // click on it connects instead of disconnecting.
  return d && d->connected && !VKMCoreBluetooth::isHeldByReader(d->address);
}

void VKMBTConnectionToggle::showFailure(const QObject* locOwner, bool stillConnected, const QString& name) {
  tv::Alert alert;
  // The link's state after the attempt tells which request failed: a device still connected means
  // the disconnect did not work.
  if (stillConnected) {
    alert.messageText = vkm::localizedString(locOwner, QStringLiteral("Deconnection Unsuccessful"));
  } else {
    alert.messageText = vkm::localizedString(locOwner, QStringLiteral("Connection Unsuccessful"));
    alert.informativeText = vkm::localizedString(locOwner, QStringLiteral("Make sure \"%@\" is turned on and in range."))
                                .replace(QStringLiteral("%@"), name);
  }
  tv::AlertPresenter::runModal(alert);
}

void VKMBTConnectionToggle::toggleIOBlueToothDeviceWithAddress(const QString& address) {
  if (busy_) return;
  // Set before the wait for loading, so a second click during that wait or the power-on delay is
  // dropped.
  busy_ = true;
  if (showBusy_) showBusy_(true);
  // Before BlueZ's first answer neither the link nor the power is known.
  QPointer<VKMBTConnectionToggle> self(this);
  client()->whenLoaded(this, [self, address] {
    if (self) self->startToggle(address);
  });
}

void VKMBTConnectionToggle::startToggle(const QString& address) {
  const tv::BlueZClient* bluez = client();
  const bool connected = isUserConnected(bluez, address);
  const int state = systemBlueToothState();
  // Power matters only for connecting, and only state 0 triggers the switch; any other state goes
  // straight to the request. The toggle stays busy during the one-second delay.
  if (!connected && state == 0) {
    systemBlueToothSetState(1);
    // The view may be gone by then (the strip dropped its item).
    QPointer<VKMBTConnectionToggle> self(this);
    tv::dispatch::after(1.0, [self, address] {
      if (self) self->toggleIOBlueToothDevice(address);
    });
    return;
  }
  toggleIOBlueToothDevice(address);
}

void VKMBTConnectionToggle::toggleIOBlueToothDevice(const QString& address) {
  tv::BlueZClient* bluez = client();
  QPointer<VKMBTConnectionToggle> self(this);
  QPointer<tv::BlueZClient> guard(bluez);
  const auto d = bluez->device(address);
  // The name is copied before the request, so the alert can still show it if the device is no
  // longer known when the reply comes.
  const QString name = d ? d->alias : QString();
  auto done = [self, guard, address, name](int result) {
    if (!self) return;
    // The link is looked up again at reply time, because the state from before the request would
    // name the wrong failure. A client that is gone counts as not connected.
    self->toggleDidComplete(result, isUserConnected(guard, address), name);
  };
  // Decided afresh here, as the link may have changed during the power-on delay.
  if (isUserConnected(bluez, address)) bluez->disconnectDevice(address, done);
  else bluez->connectDevice(address, done);
}

void VKMBTConnectionToggle::toggleDidComplete(int result, bool isConnected, const QString& name) {
  // The busy state ends before the alert, which is modal and would otherwise leave the view busy
  // until it is dismissed.
  busy_ = false;
  if (showBusy_) showBusy_(false);
  if (result != 0) showFailure(view_ ? view_.data() : this, isConnected, name);
}

void VKMBTConnectionToggle::addRegistration() {
  // Removing first keeps a single entry when this is called again.
  removeRegistration();
  tv::NotificationCenter::defaultCenter().addObserver(this, bt::kDeviceDidConnect, [this](const tv::Notification& n) {
    aDeviceDidConnect(n.object.toString());
  });
}

void VKMBTConnectionToggle::removeRegistration() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMBTConnectionToggle::aDeviceDidConnect(const QString& address) {
  // The notification arrives for every device, so it is compared with the address the view shows
  // at this moment. An empty address never matches, even if the view has none yet.
  if (!address_ || address.isEmpty() || address != address_()) return;
  QPointer<VKMBTConnectionToggle> self(this);
  tv::dispatch::mainAsync(this, [self] {
    // Result 0 ends the busy state without an alert, so the name is not needed.
    if (self) self->toggleDidComplete(0, true, QString());
  });
}
