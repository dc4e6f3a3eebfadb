/*
 * Registers the combined window's network panel with the bundle's class registry.
 */
#include "modules/network/VKMStatusbarCompactviewNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarCompactviewNET)
