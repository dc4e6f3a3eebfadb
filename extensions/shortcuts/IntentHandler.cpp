/*
 * Registers the extension's principal class and makes a fresh handler for each request.
 */
#include "extensions/shortcuts/IntentHandler.h"

#include "extensions/shortcuts/YRGenericMacOSIntentHandler.h"
#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(IntentHandler)

QObject* IntentHandler::handlerForIntent(tv::Intent*) { return new YRGenericMacOSIntentHandler; }
