/*
 * Registers VKMNotificationFans with the class registry; its behaviour is the base's.
 */
#include "modules/fans/VKMNotificationFans.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNotificationFans)
