#pragma once
// The handler of the device-selection intent: the options are the devices the
// Bluetooth widget last published (btIntentList). It holds no state.
#include "widgets/bluetooth/intent/SelectBluetoothDevicesIntent.h"

#include <QObject>

class IntentHandler : public QObject, public SelectBluetoothDevicesIntentHandling {
  Q_OBJECT
 public:
  IntentHandler() = default;
  // The handler itself, whatever the intent (not owned by the caller).
  QObject* handlerForIntent(const tv::IntentValue& intent);

  // The stored devices in order, "UNknown" for one without a name; an
  // unreadable list gives an empty collection, never an error.
  void provideBtdeviceOptionsCollectionForSelectBluetoothDevices(const SelectBluetoothDevicesIntent& intent,
                                                                 const OptionsCompletion& completion) override;
  std::optional<QList<BluetoothDevices>> defaultBtdeviceForSelectBluetoothDevices(
      const SelectBluetoothDevicesIntent& intent) override;
};
