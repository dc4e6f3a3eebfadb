/*
 * Enters VKMPreferenceNotificationviewNET in the class registry; the base does the work.
 */
#include "modules/network/VKMPreferenceNotificationviewNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferenceNotificationviewNET)
