#pragma once
#include "common/modules/VKMGenericNotification.h"

// The fans module's notification object; it has no behaviour of its own.
class VKMNotificationFans : public VKMGenericNotification {
  Q_OBJECT
 public:
  VKMNotificationFans() = default;
};
