/*
 * Registers VKMButtonBATTERY with the class registry; its behaviour comes from VKMButton.
 */
#include "modules/battery/VKMButtonBATTERY.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMButtonBATTERY)
