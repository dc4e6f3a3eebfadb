#pragma once
// Handles the Bluetooth intents without any Bluetooth work: each is answered
// with "continue in the application" and a user activity naming the device,
// which the application acts on. The name is passed on as given, unchecked.
#include "extensions/intents/YRConnectBTIntent.h"
#include "extensions/intents/YRDisconnectBTIntent.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class YRGenericMacOSIntentHandler : public QObject {
  Q_OBJECT
 public:
  using Completion = std::function<void(std::unique_ptr<tv::IntentResponse> response)>;

  YRGenericMacOSIntentHandler() = default;

  // Each calls `completion` once, with the response of
  // responseWithFeedbackInAppForIntent for {"connect" or "disconnect": the
  // device name, "" when the intent has none}.
  void handleYRConnectBT(YRConnectBTIntent* intent, const Completion& completion);
  void handleYRDisconnectBT(YRDisconnectBTIntent* intent, const Completion& completion);

  // A user activity of the intent's class name (with `dictionary` as its user
  // info when given) in a new response of the class "<intent class>Response",
  // found by name, with code 2 (continue in the application). Null when no
  // such class is registered.
  static std::unique_ptr<tv::IntentResponse> responseWithFeedbackInAppForIntent(
      const tv::Intent* intent, const std::optional<QVariantMap>& dictionary);
};
