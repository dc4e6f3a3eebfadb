#pragma once
#include "common/modules/VKMGenericNotification.h"

// The GPU module's notification object; it has no behaviour of its own.
class VKMNotificationGPU : public VKMGenericNotification {
  Q_OBJECT
 public:
  VKMNotificationGPU() = default;
};
