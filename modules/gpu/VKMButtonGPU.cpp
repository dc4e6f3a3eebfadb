/*
 * Enters the GPU bundle's button in the class registry; its behaviour is inherited.
 */
#include "modules/gpu/VKMButtonGPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMButtonGPU)
