/*
 * Registers the battery settings pane, which is defined wholly in its header.
 */
#include "modules/battery/VKMPreferencesModuleviewBATTERY.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferencesModuleviewBATTERY)
