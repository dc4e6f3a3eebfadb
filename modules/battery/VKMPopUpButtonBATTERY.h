#pragma once
#include "common/kit/VKMPopUpButton.h"

// The battery bundle's own VKMPopUpButton, so its texts come from this bundle's table.
class VKMPopUpButtonBATTERY : public VKMPopUpButton {
  Q_OBJECT
 public:
  using VKMPopUpButton::VKMPopUpButton;
};
