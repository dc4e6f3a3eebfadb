/*
 * Answers each Bluetooth intent by packing its device name into a one-entry dictionary, which a
 * shared static builder wraps in a user activity and puts into a response object made by class
 * name. The handlers run synchronously and call the completion before they return, passing on a
 * null response when the builder gives one.
 */
#include "extensions/shortcuts/YRGenericMacOSIntentHandler.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(YRGenericMacOSIntentHandler)

namespace {

QString nameOrEmpty(const QString& name) { return name.isNull() ? QStringLiteral("") : name; }

}  // namespace

void YRGenericMacOSIntentHandler::handleYRConnectBT(YRConnectBTIntent* intent, const Completion& completion) {
  const QVariantMap dictionary{{QStringLiteral("connect"), nameOrEmpty(intent ? intent->deviceName() : QString())}};
  completion(responseWithFeedbackInAppForIntent(intent, dictionary));
}

void YRGenericMacOSIntentHandler::handleYRDisconnectBT(YRDisconnectBTIntent* intent, const Completion& completion) {
  const QVariantMap dictionary{{QStringLiteral("disconnect"), nameOrEmpty(intent ? intent->deviceName() : QString())}};
  completion(responseWithFeedbackInAppForIntent(intent, dictionary));
}

std::unique_ptr<tv::IntentResponse> YRGenericMacOSIntentHandler::responseWithFeedbackInAppForIntent(
    const tv::Intent* intent, const std::optional<QVariantMap>& dictionary) {
  // A null intent ends here, so the handlers' own null checks only keep deviceName() from being
  // called on it.
  if (!intent) return nullptr;
  const QString className = QString::fromLatin1(intent->metaObject()->className());
  tv::UserActivity activity{className, {}};
  if (dictionary) activity.userInfo = *dictionary;
  const QMetaObject* responseClass = tv::ClassRegistry::classNamed(className + QStringLiteral("Response"));
  std::unique_ptr<QObject> made(responseClass ? tv::ClassRegistry::alloc(responseClass) : nullptr);
  auto* response = qobject_cast<tv::IntentResponse*>(made.get());
  if (!response) return nullptr;
  // The cast moves no ownership: made lets go only once the cast has succeeded, and on the return
  // above it still deletes the object.
  made.release();
  response->initWithCode(tv::IntentResponseCodeContinueInApp, activity);
  return std::unique_ptr<tv::IntentResponse>(response);
}
