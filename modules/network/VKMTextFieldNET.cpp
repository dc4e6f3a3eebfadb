/*
 * Registers the network module's text field with the bundle's class registry.
 */
#include "modules/network/VKMTextFieldNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMTextFieldNET)
