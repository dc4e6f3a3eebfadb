#pragma once
#include "common/modules/VKMGenericNotification.h"

// The disk module's notification object; it has no behaviour of its own.
class VKMNotificationDISK : public VKMGenericNotification {
  Q_OBJECT
 public:
  VKMNotificationDISK() = default;
};
