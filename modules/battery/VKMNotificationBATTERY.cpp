/*
 * Registers the battery notification class, which is defined wholly in its header.
 */
#include "modules/battery/VKMNotificationBATTERY.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNotificationBATTERY)
