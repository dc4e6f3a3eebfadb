/*
 * Enters the module's VKMNCViewsControllerTEMP class in the class registry.
 */
#include "modules/temperature/VKMNCViewsControllerTEMP.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNCViewsControllerTEMP)
