/*
 * Registers the CPU module's notification class with the class registry.
 */
#include "modules/cpu/VKMNotification.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNotification)
