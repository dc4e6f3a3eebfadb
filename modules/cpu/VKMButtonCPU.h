#pragma once
#include "common/kit/VKMButton.h"

// The CPU bundle's own VKMButton, so its texts come from this bundle's table.
class VKMButtonCPU : public VKMButton {
  Q_OBJECT
 public:
  using VKMButton::VKMButton;
};
