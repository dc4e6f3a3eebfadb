#pragma once
#include "common/modules/VKMGenericNotification.h"

// The memory module's notification object; no behaviour of its own.
class VKMNotificationMEM : public VKMGenericNotification {
  Q_OBJECT
 public:
  Q_INVOKABLE VKMNotificationMEM() = default;
};
