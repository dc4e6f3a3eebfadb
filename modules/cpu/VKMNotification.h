#pragma once
#include "common/modules/VKMGenericNotification.h"

// The CPU module's notification object; no behaviour of its own.
class VKMNotification : public VKMGenericNotification {
  Q_OBJECT
 public:
  Q_INVOKABLE VKMNotification() = default;
};
