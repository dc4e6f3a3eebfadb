#pragma once
// The Bluetooth settings pane. Placing it into a window asks the view
// controller to reload its device tables.
#include "common/modules/VKMGenericPreferencesModuleview.h"

class VKMPreferencesModuleviewBT : public VKMGenericPreferencesModuleview {
  Q_OBJECT
 public:
  explicit VKMPreferencesModuleviewBT(QWidget* parent = nullptr);
};
