/*
 * Makes the disk module's matrix class known to the class registry.
 */
#include "modules/disk/VKMMatrixDisk.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMMatrixDisk)
