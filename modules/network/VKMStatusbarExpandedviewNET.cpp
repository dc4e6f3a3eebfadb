/*
 * Registers the stand-alone network panel with the bundle's class registry.
 */
#include "modules/network/VKMStatusbarExpandedviewNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarExpandedviewNET)
