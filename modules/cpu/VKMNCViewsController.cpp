/*
 * Registers the CPU module's VKMNCViewsController with the class registry.
 */
#include "modules/cpu/VKMNCViewsController.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNCViewsController)
