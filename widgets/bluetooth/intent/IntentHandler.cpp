/*
 * Answers the intent's request for options by reading the published list afresh on each call and
 * turning its entries into `BluetoothDevices`.
 */
#include "widgets/bluetooth/intent/IntentHandler.h"

#include "widgets/bluetooth/intent/YRWidgetBtIntentTransfer.h"

QObject* IntentHandler::handlerForIntent(const tv::IntentValue&) { return this; }

void IntentHandler::provideBtdeviceOptionsCollectionForSelectBluetoothDevices(const SelectBluetoothDevicesIntent&,
                                                                               const OptionsCompletion& completion) {
  QList<BluetoothDevices> items;
  for (const YRWidgetBtIntentData& d : YRWidgetBtIntentTransfer::loadDevices())
    items.append(BluetoothDevices{d.identifier, d.display.value_or(QStringLiteral("UNknown"))});
  // Runs before the method returns, so a caller may collect the options in a local variable.
  completion(tv::ObjectCollection<BluetoothDevices>(items), QString());
}

std::optional<QList<BluetoothDevices>> IntentHandler::defaultBtdeviceForSelectBluetoothDevices(
    const SelectBluetoothDevicesIntent&) {
  // A new configuration starts without a choice, which differs from an empty one.
  return std::nullopt;
}
