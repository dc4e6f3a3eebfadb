/*
 * Enters VKMPopUpButtonDisk in the class registry; its behaviour is inherited from VKMPopUpButton.
 */
#include "modules/disk/VKMPopUpButtonDisk.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMPopUpButtonDisk)
