#pragma once
#include "common/modules/VKMGenericPreferenceNotificationview.h"

// The demo's alerts pane: reads its one switch from the settings store.
class VKMNotificationViewDemo : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
 public:
  explicit VKMNotificationViewDemo(QWidget* parent = nullptr) : VKMGenericPreferenceNotificationview(parent) {}
  void loadPreferences() override;
  bool alertEnabled() const { return alertEnabled_; }

 private:
  bool alertEnabled_ = false;
};
