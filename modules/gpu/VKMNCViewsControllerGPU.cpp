/*
 * Enters the class VKMNCViewsControllerGPU in the class registry and defines nothing else.
 */
#include "modules/gpu/VKMNCViewsControllerGPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNCViewsControllerGPU)
