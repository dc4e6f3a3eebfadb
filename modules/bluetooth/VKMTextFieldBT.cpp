/*
 * Registers the text field, whose behaviour is all inherited, with the class registry.
 */
#include "modules/bluetooth/VKMTextFieldBT.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMTextFieldBT)
