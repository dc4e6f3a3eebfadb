#pragma once
#include "common/modules/VKMGenericPreferencesModuleview.h"

// The CPU settings pane; its controls are the view controller's outlets.
class VKMPreferencesModuleview : public VKMGenericPreferencesModuleview {
  Q_OBJECT
 public:
  explicit VKMPreferencesModuleview(QWidget* parent = nullptr) : VKMGenericPreferencesModuleview(parent) {}
};
