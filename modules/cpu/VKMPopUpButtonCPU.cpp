/*
 * Registers the CPU bundle's pop-up button with the class registry.
 */
#include "modules/cpu/VKMPopUpButtonCPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPopUpButtonCPU)
