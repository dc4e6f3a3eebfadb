/*
 * Registers the GPU module's text field class with the class registry.
 */
#include "modules/gpu/VKMTextFieldGPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMTextFieldGPU)
