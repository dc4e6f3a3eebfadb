#pragma once
#include "common/modules/VKMGenericPreferencesModuleview.h"

// The memory settings pane; its controls are the view controller's outlets.
class VKMPreferencesModuleviewMEM : public VKMGenericPreferencesModuleview {
  Q_OBJECT
 public:
  explicit VKMPreferencesModuleviewMEM(QWidget* parent = nullptr) : VKMGenericPreferencesModuleview(parent) {}
};
