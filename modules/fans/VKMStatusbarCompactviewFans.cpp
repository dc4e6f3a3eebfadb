/*
 * Registers the combined window's panel; its behaviour is in VKMStatusbarPanelFans.
 */
#include "modules/fans/VKMStatusbarCompactviewFans.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarCompactviewFans)
