#pragma once
#include "common/modules/VKMNCGenericViewController.h"

// The notification-centre view controller; made only by initNCApp, which no
// host of this system sends.
class VKMNCViewsControllerBATTERY : public VKMNCGenericViewController {
  Q_OBJECT
 public:
  VKMNCViewsControllerBATTERY() = default;
};
