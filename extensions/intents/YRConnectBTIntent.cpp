/*
 * Registers the connect intent and its response for creation by name.
 */
#include "extensions/intents/YRConnectBTIntent.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(YRConnectBTIntent)
TV_REGISTER_CLASS(YRConnectBTIntentResponse)
