/*
 * Enters VKMNotificationDISK in the class registry; the class itself adds no behaviour.
 */
#include "modules/disk/VKMNotificationDISK.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNotificationDISK)
