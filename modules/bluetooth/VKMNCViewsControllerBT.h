#pragma once
#include "common/modules/VKMNCGenericViewController.h"

// The notification-centre view controller; only its base's behaviour.
class VKMNCViewsControllerBT : public VKMNCGenericViewController {
  Q_OBJECT
 public:
  VKMNCViewsControllerBT() = default;
};
