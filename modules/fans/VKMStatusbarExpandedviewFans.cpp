/*
 * Registers the stand-alone panel; its behaviour is in VKMStatusbarPanelFans.
 */
#include "modules/fans/VKMStatusbarExpandedviewFans.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarExpandedviewFans)
