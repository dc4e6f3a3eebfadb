#pragma once
#include "common/modules/VKMGenericNotification.h"

// The network module's notification object; it has no behaviour of its own.
// (It derives from the shared class, which adds nothing, so the controller's
// factory accepts it.)
class VKMNotificationNET : public VKMGenericNotification {
  Q_OBJECT
 public:
  VKMNotificationNET() = default;
};
