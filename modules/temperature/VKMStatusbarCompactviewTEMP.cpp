/*
 * Registers the panel class; its constructor passes false, so no row limit applies.
 */
#include "modules/temperature/VKMStatusbarCompactviewTEMP.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarCompactviewTEMP)
