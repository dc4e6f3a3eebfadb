/*
 * Enters VKMNCViewsControllerNET in the class registry and adds nothing else.
 */
#include "modules/network/VKMNCViewsControllerNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNCViewsControllerNET)
