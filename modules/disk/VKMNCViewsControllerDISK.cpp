/*
 * Enters VKMNCViewsControllerDISK in the class registry and adds no code beyond that.
 */
#include "modules/disk/VKMNCViewsControllerDISK.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNCViewsControllerDISK)
