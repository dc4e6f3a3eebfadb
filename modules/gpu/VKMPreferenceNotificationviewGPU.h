#pragma once
#include "common/modules/VKMGenericPreferenceNotificationview.h"

// The GPU module's alerts pane: the base behaviour only.
class VKMPreferenceNotificationviewGPU : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
 public:
  explicit VKMPreferenceNotificationviewGPU(QWidget* parent = nullptr) : VKMGenericPreferenceNotificationview(parent) {}
};
