/*
 * Enters this class in the class registry and does nothing else.
 */
#include "modules/memory/VKMNotificationMEM.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNotificationMEM)
