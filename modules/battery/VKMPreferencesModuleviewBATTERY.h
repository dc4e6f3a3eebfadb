#pragma once
#include "common/modules/VKMGenericPreferencesModuleview.h"

// The battery settings pane; its controls are the view controller's outlets.
class VKMPreferencesModuleviewBATTERY : public VKMGenericPreferencesModuleview {
  Q_OBJECT
 public:
  explicit VKMPreferencesModuleviewBATTERY(QWidget* parent = nullptr) : VKMGenericPreferencesModuleview(parent) {}
};
