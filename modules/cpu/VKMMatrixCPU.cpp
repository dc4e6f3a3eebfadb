/*
 * Registers the CPU bundle's matrix class with the class registry.
 */
#include "modules/cpu/VKMMatrixCPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMMatrixCPU)
