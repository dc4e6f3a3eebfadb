#pragma once
#include "common/modules/VKMGenericPreferencesModuleview.h"

// The network settings pane: the base behaviour only.
class VKMPreferencesModuleviewNET : public VKMGenericPreferencesModuleview {
  Q_OBJECT
 public:
  using VKMGenericPreferencesModuleview::VKMGenericPreferencesModuleview;
};
