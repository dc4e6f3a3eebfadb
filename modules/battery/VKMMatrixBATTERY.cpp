/*
 * Registers VKMMatrixBATTERY with the class registry; its behaviour comes from VKMMatrix.
 */
#include "modules/battery/VKMMatrixBATTERY.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMMatrixBATTERY)
