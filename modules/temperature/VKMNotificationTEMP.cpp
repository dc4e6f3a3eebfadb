/*
 * Enters the temperature module's notification class in the class registry.
 */
#include "modules/temperature/VKMNotificationTEMP.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNotificationTEMP)
