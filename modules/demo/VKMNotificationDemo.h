/*
 * A notification class that adds nothing to its generic base.
 */
#pragma once
#include "common/modules/VKMGenericNotification.h"

class VKMNotificationDemo : public VKMGenericNotification {
  Q_OBJECT
 public:
  VKMNotificationDemo() = default;
};
