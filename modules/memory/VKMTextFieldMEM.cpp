/*
 * Registers the memory module's text field class with the class registry.
 */
#include "modules/memory/VKMTextFieldMEM.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMTextFieldMEM)
