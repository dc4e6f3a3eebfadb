/*
 * Registers the text field class by name; its behaviour is inherited unchanged.
 */
#include "modules/temperature/VKMTextFieldTEMP.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMTextFieldTEMP)
