#pragma once
#include "common/kit/VKMPopUpButton.h"

// The GPU bundle's own VKMPopUpButton, so its texts come from this bundle's table.
class VKMPopUpButtonGPU : public VKMPopUpButton {
  Q_OBJECT
 public:
  using VKMPopUpButton::VKMPopUpButton;
};
