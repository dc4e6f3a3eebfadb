/*
 * Registers the CPU bundle's text field with the class registry.
 */
#include "modules/cpu/VKMTextFieldCPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMTextFieldCPU)
