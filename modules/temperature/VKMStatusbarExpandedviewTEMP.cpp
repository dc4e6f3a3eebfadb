/*
 * Registers the panel class; its constructor passes true, which turns the row limit on.
 */
#include "modules/temperature/VKMStatusbarExpandedviewTEMP.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarExpandedviewTEMP)
