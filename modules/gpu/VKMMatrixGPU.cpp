/*
 * Enters the GPU bundle's matrix in the class registry; its behaviour is inherited.
 */
#include "modules/gpu/VKMMatrixGPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMMatrixGPU)
