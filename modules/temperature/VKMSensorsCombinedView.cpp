/*
 * Registers the container class by name; everything it does comes from the base view.
 */
#include "modules/temperature/VKMSensorsCombinedView.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMSensorsCombinedView)
