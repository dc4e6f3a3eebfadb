/*
 * Enters the GPU module's expanded panel in the class registry; its behaviour is inherited.
 */
#include "modules/gpu/VKMStatusbarExpandedviewGPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarExpandedviewGPU)
