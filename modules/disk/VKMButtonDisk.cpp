/*
 * Registers the disk bundle's button class with the class registry.
 */
#include "modules/disk/VKMButtonDisk.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMButtonDisk)
