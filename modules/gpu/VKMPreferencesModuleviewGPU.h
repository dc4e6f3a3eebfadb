#pragma once
// The GPU settings pane. Placing it into a window (or showing it) asks the view
// controller to rebuild the GPU pop-up from the current table.
#include "common/modules/VKMGenericPreferencesModuleview.h"

class VKMPreferencesModuleviewGPU : public VKMGenericPreferencesModuleview {
  Q_OBJECT
 public:
  explicit VKMPreferencesModuleviewGPU(QWidget* parent = nullptr);
};
