/*
 * Registers the memory bundle's matrix class with the class registry.
 */
#include "modules/memory/VKMMatrixMEM.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMMatrixMEM)
