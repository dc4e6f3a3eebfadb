/*
 * Registers the generic notification class, which adds nothing to QObject.
 */
#include "common/modules/VKMGenericNotification.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMGenericNotification)
