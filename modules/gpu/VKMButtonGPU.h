#pragma once
#include "common/kit/VKMButton.h"

// The GPU bundle's own VKMButton, so its texts come from this bundle's table.
class VKMButtonGPU : public VKMButton {
  Q_OBJECT
 public:
  using VKMButton::VKMButton;
};
