#pragma once
// The disk settings pane. Placing it into a window (or showing it) asks the
// view controller to rebuild the volume pop-up from the current volumes.
#include "common/modules/VKMGenericPreferencesModuleview.h"

class VKMPreferencesModuleviewDISK : public VKMGenericPreferencesModuleview {
  Q_OBJECT
 public:
  explicit VKMPreferencesModuleviewDISK(QWidget* parent = nullptr);
};
