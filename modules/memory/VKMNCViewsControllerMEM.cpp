/*
 * Enters this class in the class registry and does nothing else.
 */
#include "modules/memory/VKMNCViewsControllerMEM.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNCViewsControllerMEM)
