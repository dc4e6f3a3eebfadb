/*
 * Registers the class with the class registry and adds no behaviour.
 */
#include "modules/bluetooth/VKMBTRSSIView.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMBTRSSIView)
