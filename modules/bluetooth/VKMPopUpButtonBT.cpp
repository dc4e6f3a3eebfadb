/*
 * Registers the pop-up button, whose behaviour is all inherited, with the class registry.
 */
#include "modules/bluetooth/VKMPopUpButtonBT.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPopUpButtonBT)
