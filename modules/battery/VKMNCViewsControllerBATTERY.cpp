/*
 * Registers the notification-centre controller, whose class is defined wholly in its header.
 */
#include "modules/battery/VKMNCViewsControllerBATTERY.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNCViewsControllerBATTERY)
