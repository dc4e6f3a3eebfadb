/*
 * Registers the memory bundle's button class with the class registry.
 */
#include "modules/memory/VKMButtonMEM.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMButtonMEM)
