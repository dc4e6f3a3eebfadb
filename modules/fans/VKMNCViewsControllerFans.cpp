/*
 * Registers the fans module's VKMNCViewsControllerFans with the class registry.
 */
#include "modules/fans/VKMNCViewsControllerFans.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNCViewsControllerFans)
