/*
 * Enters VKMNotificationNET in the class registry; the class needs no other code.
 */
#include "modules/network/VKMNotificationNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMNotificationNET)
