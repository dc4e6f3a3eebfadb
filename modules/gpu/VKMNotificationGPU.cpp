/*
 * Enters the GPU module's notification class in the registry; its behaviour is inherited.
 */
#include "modules/gpu/VKMNotificationGPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNotificationGPU)
