/*
 * Registers the network module's matrix class with the class registry.
 */
#include "modules/network/VKMMatrixNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMMatrixNET)
