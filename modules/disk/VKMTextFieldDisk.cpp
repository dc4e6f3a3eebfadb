/*
 * Enters VKMTextFieldDisk in the class registry; its behaviour is inherited from VKMTextField.
 */
#include "modules/disk/VKMTextFieldDisk.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMTextFieldDisk)
