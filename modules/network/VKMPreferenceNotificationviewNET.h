#pragma once
#include "common/modules/VKMGenericPreferenceNotificationview.h"

// The network module's alerts pane: the base behaviour only (the module
// raises no alerts).
class VKMPreferenceNotificationviewNET : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
 public:
  explicit VKMPreferenceNotificationviewNET(QWidget* parent = nullptr) : VKMGenericPreferenceNotificationview(parent) {}
};
