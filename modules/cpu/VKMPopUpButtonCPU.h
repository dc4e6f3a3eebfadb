#pragma once
#include "common/kit/VKMPopUpButton.h"

// The CPU bundle's own VKMPopUpButton, so its texts come from this bundle's table.
class VKMPopUpButtonCPU : public VKMPopUpButton {
  Q_OBJECT
 public:
  using VKMPopUpButton::VKMPopUpButton;
};
