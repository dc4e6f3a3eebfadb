/*
 * Registers the battery pop-up button, which is defined wholly in its header.
 */
#include "modules/battery/VKMPopUpButtonBATTERY.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPopUpButtonBATTERY)
