#pragma once
#include "common/modules/VKMGenericNotification.h"

// The battery module's notification object; no behaviour of its own.
class VKMNotificationBATTERY : public VKMGenericNotification {
  Q_OBJECT
 public:
  Q_INVOKABLE VKMNotificationBATTERY() = default;
};
