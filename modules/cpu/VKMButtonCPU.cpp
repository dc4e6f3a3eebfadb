/*
 * Registers the CPU bundle's button class with the platform's class registry.
 */
#include "modules/cpu/VKMButtonCPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMButtonCPU)
