/*
 * Registers the fans alerts pane class with the class registry.
 */
#include "modules/fans/VKMPreferenceNotificationviewFans.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferenceNotificationviewFans)
