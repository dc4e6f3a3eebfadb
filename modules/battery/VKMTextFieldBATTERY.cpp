/*
 * Registers the battery bundle's text field class, whose behaviour comes entirely from its base.
 */
#include "modules/battery/VKMTextFieldBATTERY.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMTextFieldBATTERY)
