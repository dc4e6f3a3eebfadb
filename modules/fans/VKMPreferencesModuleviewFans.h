#pragma once
// The fans settings pane. Whenever the preferences window takes it in or
// lets it go, the view controller rebuilds the fan pop-up from the current
// modelData.
#include "common/modules/VKMGenericPreferencesModuleview.h"

class VKMPreferencesModuleviewFans : public VKMGenericPreferencesModuleview {
  Q_OBJECT
 public:
  explicit VKMPreferencesModuleviewFans(QWidget* parent = nullptr);
};
