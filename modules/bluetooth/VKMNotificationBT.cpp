/*
 * Puts the Bluetooth module's notification class into the class registry.
 */
#include "modules/bluetooth/VKMNotificationBT.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNotificationBT)
