/*
 * Enters VKMPreferencesModuleviewNET in the class registry; the base does the work.
 */
#include "modules/network/VKMPreferencesModuleviewNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPreferencesModuleviewNET)
