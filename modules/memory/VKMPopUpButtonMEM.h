#pragma once
#include "common/kit/VKMPopUpButton.h"

// The memory bundle's own VKMPopUpButton, so its texts come from this bundle's table.
class VKMPopUpButtonMEM : public VKMPopUpButton {
  Q_OBJECT
 public:
  using VKMPopUpButton::VKMPopUpButton;
};
