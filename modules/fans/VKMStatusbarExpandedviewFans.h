#pragma once
#include "modules/fans/VKMStatusbarPanelFans.h"

// The fans module's stand-alone panel (the module's own window): fan rows with their range.
class VKMStatusbarExpandedviewFans : public VKMStatusbarPanelFans {
  Q_OBJECT
 public:
  explicit VKMStatusbarExpandedviewFans(QWidget* parent = nullptr) : VKMStatusbarPanelFans(3, parent) {}
};
