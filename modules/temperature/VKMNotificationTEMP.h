#pragma once
#include "common/modules/VKMGenericNotification.h"

// The temperature module's notification object; it has no behaviour of its own.
class VKMNotificationTEMP : public VKMGenericNotification {
  Q_OBJECT
 public:
  VKMNotificationTEMP() = default;
};
