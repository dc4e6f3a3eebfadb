/*
 * Registers VKMButtonFans with the class registry; its behaviour comes from VKMButton.
 */
#include "modules/fans/VKMButtonFans.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMButtonFans)
