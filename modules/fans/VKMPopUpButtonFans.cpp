/*
 * Registers VKMPopUpButtonFans with the class registry; its behaviour comes from VKMPopUpButton.
 */
#include "modules/fans/VKMPopUpButtonFans.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPopUpButtonFans)
