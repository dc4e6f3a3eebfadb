#pragma once
// The Bluetooth circle widget's configuration intent: the devices to show
// (`btdevice`, several, no default), each a `BluetoothDevices` of an
// identifier (the address) and a display string (the name). Stored with a
// widget instance as its class name and parameters (tv::IntentValue); an absent
// member stays absent through the round trip.
#include "platform/desktop/Intents.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

struct BluetoothDevices {
  std::optional<QString> identifier;
  std::optional<QString> displayString;
  bool operator==(const BluetoothDevices&) const = default;

  QVariantMap encode() const;
  // Nothing for a value that is not such a dictionary.
  static std::optional<BluetoothDevices> decode(const QVariant& value);
};

// How a `BluetoothDevices` value was resolved (nothing here resolves one).
struct BluetoothDevicesResolutionResult {
  enum class Kind { Success, Disambiguation, ConfirmationRequired };
  Kind kind = Kind::Success;
  QList<BluetoothDevices> devices;  // the one resolved, or those to choose from
  static BluetoothDevicesResolutionResult successWithResolvedBluetoothDevices(const BluetoothDevices& d) {
    return {Kind::Success, {d}};
  }
  static BluetoothDevicesResolutionResult disambiguationWithBluetoothDevicesToDisambiguate(QList<BluetoothDevices> d) {
    return {Kind::Disambiguation, std::move(d)};
  }
  static BluetoothDevicesResolutionResult confirmationRequiredWithBluetoothDevicesToConfirm(const BluetoothDevices& d) {
    return {Kind::ConfirmationRequired, {d}};
  }
};

class SelectBluetoothDevicesIntent {
 public:
  static inline const QString kClassName = QStringLiteral("SelectBluetoothDevicesIntent");
  static inline const QString kBtdevice = QStringLiteral("btdevice");

  // Absent: no choice made; empty: the user chose none.
  std::optional<QList<BluetoothDevices>> btdevice;
  bool operator==(const SelectBluetoothDevicesIntent&) const = default;

  tv::IntentValue value() const;
  // A stored intent of another class, or a `btdevice` that is not a list of
  // devices, gives an intent without choice.
  static SelectBluetoothDevicesIntent fromValue(const tv::IntentValue& value);
};

enum SelectBluetoothDevicesIntentResponseCode : qint64 {
  SelectBluetoothDevicesIntentResponseCodeUnspecified = 0,
  SelectBluetoothDevicesIntentResponseCodeReady = 1,
  SelectBluetoothDevicesIntentResponseCodeContinueInApp = 2,
  SelectBluetoothDevicesIntentResponseCodeInProgress = 3,
  SelectBluetoothDevicesIntentResponseCodeSuccess = 4,
  SelectBluetoothDevicesIntentResponseCodeFailure = 5,
  SelectBluetoothDevicesIntentResponseCodeFailureRequiringAppLaunch = 6,
};

class SelectBluetoothDevicesIntentResponse : public tv::IntentResponse {
  Q_OBJECT
 public:
  SelectBluetoothDevicesIntentResponse() = default;
};

// What answers the intent. Only the options are required; the optional
// operations answer that they are not offered.
class SelectBluetoothDevicesIntentHandling {
 public:
  using OptionsCompletion =
      std::function<void(const std::optional<tv::ObjectCollection<BluetoothDevices>>& options, const QString& error)>;
  virtual ~SelectBluetoothDevicesIntentHandling() = default;

  // Calls `completion` once, with the options or an error.
  virtual void provideBtdeviceOptionsCollectionForSelectBluetoothDevices(const SelectBluetoothDevicesIntent& intent,
                                                                         const OptionsCompletion& completion) = 0;
  // The devices of a new configuration; nothing: no default.
  virtual std::optional<QList<BluetoothDevices>> defaultBtdeviceForSelectBluetoothDevices(
      const SelectBluetoothDevicesIntent&) {
    return std::nullopt;
  }
  // Not offered unless a handler overrides them: they answer null.
  virtual SelectBluetoothDevicesIntentResponse* confirmSelectBluetoothDevices(const SelectBluetoothDevicesIntent&) {
    return nullptr;
  }
  virtual SelectBluetoothDevicesIntentResponse* handleSelectBluetoothDevices(const SelectBluetoothDevicesIntent&) {
    return nullptr;
  }
};
