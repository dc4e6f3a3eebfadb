/*
 * Registers the disconnect intent and its response for creation by name.
 */
#include "extensions/intents/YRDisconnectBTIntent.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(YRDisconnectBTIntent)
TV_REGISTER_CLASS(YRDisconnectBTIntentResponse)
