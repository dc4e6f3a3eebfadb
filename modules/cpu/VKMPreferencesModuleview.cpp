/*
 * Registers the CPU settings pane with the class registry and adds nothing else.
 */
#include "modules/cpu/VKMPreferencesModuleview.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferencesModuleview)
