/*
 * Enters the temperature pop-up class in the class registry.
 */
#include "modules/temperature/VKMPopUpButtonTEMP.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPopUpButtonTEMP)
