/*
 * Enters the temperature check box class in the class registry.
 */
#include "modules/temperature/VKMButtonTEMP.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMButtonTEMP)
