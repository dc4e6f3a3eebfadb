/*
 * Enters VKMPopUpButtonNET in the class registry; its behaviour is inherited.
 */
#include "modules/network/VKMPopUpButtonNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPopUpButtonNET)
