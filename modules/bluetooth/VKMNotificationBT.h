#pragma once
#include "common/modules/VKMGenericNotification.h"

// The Bluetooth module's notification object; it has no behaviour of its own.
class VKMNotificationBT : public VKMGenericNotification {
  Q_OBJECT
 public:
  VKMNotificationBT() = default;
};
