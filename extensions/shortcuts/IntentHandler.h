#pragma once
// The extension's principal class: every intent goes to one generic handler.
#include "platform/desktop/Intents.h"

class IntentHandler : public tv::IntentsExtension {
  Q_OBJECT
 public:
  IntentHandler() = default;
  // A new YRGenericMacOSIntentHandler, whatever the intent; the caller owns it.
  QObject* handlerForIntent(tv::Intent* intent) override;
};
