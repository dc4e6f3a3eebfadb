/*
 * Puts the Bluetooth module's notification-centre view controller into the class registry.
 */
#include "modules/bluetooth/VKMNCViewsControllerBT.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNCViewsControllerBT)
