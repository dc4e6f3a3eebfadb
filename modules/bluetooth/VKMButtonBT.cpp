/*
 * Registers VKMButtonBT with the class registry; its behaviour is inherited from VKMButton.
 */
#include "modules/bluetooth/VKMButtonBT.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMButtonBT)
