#pragma once
#include "modules/fans/VKMStatusbarPanelFans.h"

// The fans module's combined window's panel: fan rows without their range.
class VKMStatusbarCompactviewFans : public VKMStatusbarPanelFans {
  Q_OBJECT
 public:
  explicit VKMStatusbarCompactviewFans(QWidget* parent = nullptr) : VKMStatusbarPanelFans(2, parent) {}
};
