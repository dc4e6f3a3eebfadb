/*
 * Enters the GPU bundle's pop-up button in the class registry; its behaviour is inherited.
 */
#include "modules/gpu/VKMPopUpButtonGPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPopUpButtonGPU)
