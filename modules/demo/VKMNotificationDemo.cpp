/*
 * Registers the demo's notification class with the class registry.
 */
#include "modules/demo/VKMNotificationDemo.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNotificationDemo)
