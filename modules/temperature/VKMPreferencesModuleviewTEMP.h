#pragma once
// The temperature settings pane. Whenever the preferences window takes it in or
// lets it go, the view controller rebuilds the sensor pop-up from the current
// modelData.
#include "common/modules/VKMGenericPreferencesModuleview.h"

class VKMPreferencesModuleviewTEMP : public VKMGenericPreferencesModuleview {
  Q_OBJECT
 public:
  explicit VKMPreferencesModuleviewTEMP(QWidget* parent = nullptr);
};
