/*
 * Puts the Bluetooth bundle's own matrix class into the class registry.
 */
#include "modules/bluetooth/VKMMatrixBT.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMMatrixBT)
