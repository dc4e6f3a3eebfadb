/*
 * Registers VKMMatrixFans with the class registry; its behaviour comes from VKMMatrix.
 */
#include "modules/fans/VKMMatrixFans.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMMatrixFans)
