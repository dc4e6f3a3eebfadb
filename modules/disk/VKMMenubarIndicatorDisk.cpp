/*
 * Makes the disk module's activity glyph known to the class registry.
 */
#include "modules/disk/VKMMenubarIndicatorDisk.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMMenubarIndicatorDisk)
