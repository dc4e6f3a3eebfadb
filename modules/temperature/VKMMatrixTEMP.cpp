/*
 * Enters the temperature matrix class in the class registry.
 */
#include "modules/temperature/VKMMatrixTEMP.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMMatrixTEMP)
