#include "common/modules/VKMNCGenericViewController.h"

#include "platform/bundle/ClassRegistry.h"

// Enters the view controller in the class registry; its own methods are defined in the class body.
TV_REGISTER_CLASS(VKMNCGenericViewController)
