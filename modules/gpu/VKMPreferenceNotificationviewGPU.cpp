/*
 * Enters the GPU alerts pane in the class registry; its behaviour is inherited.
 */
#include "modules/gpu/VKMPreferenceNotificationviewGPU.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferenceNotificationviewGPU)
