/*
 * Registers the network module's button class with the class registry.
 */
#include "modules/network/VKMButtonNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMButtonNET)
