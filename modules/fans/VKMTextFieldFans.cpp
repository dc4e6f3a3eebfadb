/*
 * Enters the fans bundle's text field in the class registry; its behaviour is inherited.
 */
#include "modules/fans/VKMTextFieldFans.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMTextFieldFans)
